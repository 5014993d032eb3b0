/*
 * Answers the engine's requests out of tables keyed by view id, which is the URL's host. A view
 * calls scriptLink for its large scripts, then publish with the ids it got, and withdraw when it
 * is done. From then on requestStarted picks the answer by path and query: the page, its hold
 * script, a script by id, or a file from disk. The page's buffer reports its last read back
 * through pageRead, which lets waiting hold requests go. Replies are parented to their job, so
 * they are deleted with it.
 */
#include "web/PageSchemeHandler.h"

#include "web/PageUrlMapping.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>

#include <atomic>
#include <functional>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// The page's bytes; tells the handler (on its own thread) once the engine has read them all. The
// engine reads the device on its IO thread.
class PageBuffer : public QBuffer {
public:
    PageBuffer(QObject *parent, std::function<void()> readToTheEnd) : QBuffer(parent), m_readToTheEnd(std::move(readToTheEnd)) {}

protected:
    // pos() still holds the offset from before this read, so the bytes just read are added to it:
    // at 64 of 100 bytes, a read of 36 reaches the end. A result of -1 counts as 0, and an empty
    // page is reported on the first read.
    qint64 readData(char *data, qint64 maxSize) override {
        const qint64 read = QBuffer::readData(data, maxSize);
        if (!m_told && pos() + std::max<qint64>(read, 0) >= size()) {
            m_told = true;
            m_readToTheEnd();
        }
        return read;
    }

private:
    std::function<void()> m_readToTheEnd;
    std::atomic<bool> m_told{false};
};

// Both paths must be canonical, so a symbolic link counts by where it leads. A missing file has an
// empty canonical path and is never inside.
bool isInside(const QString &canonicalFile, const QString &canonicalFolder) {
    if (canonicalFile.isEmpty() || canonicalFolder.isEmpty())
        return false;
    // The trailing slash keeps "/a/docs/x.png" from matching the folder "/a/doc". The root folder
    // already ends in one.
    const QString prefix = canonicalFolder.endsWith(QLatin1Char('/')) ? canonicalFolder : canonicalFolder + QLatin1Char('/');
    return canonicalFile.startsWith(prefix);
}

} // namespace

PageSchemeHandler::PageSchemeHandler(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

PageSchemeHandler *PageSchemeHandler::forProfile(QWebEngineProfile *profile) {
    // The profile takes one handler per scheme, so one already installed is reused. A handler of
    // another class is uninstalled but not deleted.
    if (auto *installed = const_cast<QWebEngineUrlSchemeHandler *>(profile->urlSchemeHandler(PageUrlMapping::scheme()))) {
        if (auto *ours = qobject_cast<PageSchemeHandler *>(installed))
            return ours;
        profile->removeUrlSchemeHandler(installed);
    }
    auto *handler = new PageSchemeHandler(profile);
    profile->installUrlSchemeHandler(PageUrlMapping::scheme(), handler);
    return handler;
}

QString PageSchemeHandler::newViewId() {
    // Lower-case ids survive QUrl's lower-casing of hosts, so url.host() finds them again in
    // m_pages.
    static std::atomic<quint64> next{1};
    return QStringLiteral("view-%1").arg(next++);
}

PageSchemeHandler::ScriptLink PageSchemeHandler::scriptLink(const QString &viewId, const std::optional<QString> &folder,
                                                            QStringView text) {
    const QString key = QString::fromRawData(text.data(), text.size()); // looked up without a copy
    auto found = m_scripts.find(key);
    if (found == m_scripts.end()) {
        const quint64 id = m_nextScript++;
        // The stored key has to be a real copy: the lookup key only borrows the caller's
        // characters and would dangle once they are gone.
        found = m_scripts.insert(text.toString(), Script{id, text.toUtf8()});
        m_scriptTexts.insert(id, found.key());
    }
    return {found->id, scriptUrl(viewId, folder, found->id).toString(QUrl::FullyEncoded)};
}

namespace {
constexpr quint64 kEmptyScript = 0; // never a text's id
}

// The path is the page's own and only the query differs, which is how requestStarted tells the two
// apart. DecodedMode takes a "%" in a folder name literally, so "50%" is sent as "50%25".
QUrl PageSchemeHandler::scriptUrl(const QString &viewId, const std::optional<QString> &folder, quint64 id) {
    QUrl url;
    url.setScheme(QString::fromLatin1(PageUrlMapping::scheme()));
    url.setHost(viewId);
    url.setPath(PageUrlMapping::pagePath(folder), QUrl::DecodedMode);
    url.setQuery(QStringLiteral("script=%1").arg(id));
    return url;
}

QString PageSchemeHandler::emptyScriptUrl(const QString &viewId, const std::optional<QString> &folder) const {
    return scriptUrl(viewId, folder, kEmptyScript).toString(QUrl::FullyEncoded);
}

// Replaces the view's page and resets its hold and image budget. It also drops each text that no
// page lists, so an id from scriptLink must be in a publication, or admitted, before the next
// publish of any view.
void PageSchemeHandler::publish(const QString &viewId, Publication publication) {
    Hold &hold = m_holds[viewId];
    for (const QPointer<QWebEngineUrlRequestJob> &job : std::exchange(hold.waiting, {}))
        release(job); // an older page's: it is being replaced anyway
    // Read before the publication is moved away below.
    hold.generation = publication.generation;
    hold.pageRead = false;
    // Stored before the scripts in use are gathered, so the new page's own scripts count. If a
    // view goes from scripts 1 and 2 to 2 and 3, script 1 is dropped unless another view lists it.
    m_pages.insert(viewId, std::move(publication));
    m_imagesBeside.remove(viewId); // a new page, a new budget
    // Scripts no page uses any more are let go.
    QSet<quint64> used;
    for (const Publication &page : std::as_const(m_pages))
        used.unite(QSet<quint64>(page.scripts.begin(), page.scripts.end()));
    for (auto it = m_scriptTexts.begin(); it != m_scriptTexts.end();) {
        if (used.contains(it.key())) {
            ++it;
            continue;
        }
        // The text is the key into m_scripts, so it is used before its entry is erased. The two
        // tables must stay in step.
        m_scripts.remove(it.value());
        it = m_scriptTexts.erase(it);
    }
}

void PageSchemeHandler::admitScript(const QString &viewId, quint64 id) {
    const auto found = m_pages.find(viewId);
    if (found != m_pages.end() && !found->scripts.contains(id))
        found->scripts.append(id);
}

void PageSchemeHandler::serveScript(QWebEngineUrlRequestJob *job, const Publication &publication, const QString &query) {
    bool ok = false;
    // The caller has checked the prefix, which sliced() needs.
    const quint64 id = query.sliced(qstrlen("script=")).toULongLong(&ok);
    // A failed conversion also yields 0, so `ok` is tested first; otherwise "script=x" would get
    // the empty script.
    if (ok && id == kEmptyScript) {
        release(job);
        return;
    }
    const auto text = m_scriptTexts.constFind(id);
    // Knowing an id is not enough: the text must be listed by this view's current page, in its
    // publication or through admitScript.
    if (!ok || !publication.scripts.contains(id) || text == m_scriptTexts.constEnd()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(m_scripts.value(*text).utf8);
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/javascript;charset=utf-8"), buffer);
}

// Waiting hold requests are answered here because no later pageRead will find the view's entry.
// Script texts stay until the next publish.
void PageSchemeHandler::withdraw(const QString &viewId) {
    m_pages.remove(viewId);
    m_imagesBeside.remove(viewId);
    for (const QPointer<QWebEngineUrlRequestJob> &job : m_holds.take(viewId).waiting)
        release(job);
}

// Answers with an empty script, which lets the parser go on. The job is null when the engine has
// deleted it while it waited in a hold's list.
void PageSchemeHandler::release(QWebEngineUrlRequestJob *job) {
    if (!job)
        return;
    auto *empty = new QBuffer(job);
    empty->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/javascript"), empty);
}

void PageSchemeHandler::servePage(QWebEngineUrlRequestJob *job, const QString &viewId, const Publication &publication) {
    const QPointer<PageSchemeHandler> handler(this);
    const quint64 generation = publication.generation;
    auto *buffer = new PageBuffer(job, [handler, viewId, generation] {
        // The end is reported on the thread that reads the buffer, so the call is queued to the
        // handler's own thread, where the hold table is used. The generation goes along because a
        // newer page may be published before the call arrives.
        QMetaObject::invokeMethod(
            handler, [handler, viewId, generation] {
                if (handler)
                    handler->pageRead(viewId, generation);
            },
            Qt::QueuedConnection);
    });
    buffer->setData(publication.html);
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html;charset=utf-8"), buffer);
}

void PageSchemeHandler::pageRead(const QString &viewId, quint64 generation) {
    const auto found = m_holds.find(viewId);
    // A late report from generation 3 must not open the hold of generation 4, and after a withdraw
    // there is no entry at all.
    if (found == m_holds.end() || found->generation != generation)
        return;
    found->pageRead = true;
    // The list is emptied before the jobs are answered, so each is answered once.
    for (const QPointer<QWebEngineUrlRequestJob> &job : std::exchange(found->waiting, {}))
        release(job);
}

// The hold request and the end of the page can come in either order. If the page is already read
// the answer is immediate; otherwise the job waits for pageRead, publish or withdraw.
void PageSchemeHandler::serveHold(QWebEngineUrlRequestJob *job, const QString &viewId, quint64 generation) {
    Hold &hold = m_holds[viewId];
    if (hold.generation != generation || hold.pageRead)
        release(job);
    else
        hold.waiting.append(job);
}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job) {
    const QUrl url = job->requestUrl();
    const auto found = m_pages.constFind(url.host());
    if (found == m_pages.constEnd()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // This refers into m_pages, so nothing called from here may publish or withdraw while it is in
    // use.
    const Publication &publication = *found;
    const QString path = url.path(QUrl::FullyDecoded);
    if (path == PageUrlMapping::pagePath(publication.folder)) {
        if (url.query() == PageUrlMapping::generationQuery(publication.generation))
            servePage(job, url.host(), publication);
        else if (url.query() == PageUrlMapping::holdQuery(publication.generation))
            serveHold(job, url.host(), publication.generation);
        else if (url.query().startsWith(QLatin1String("script=")))
            serveScript(job, publication, url.query());
        else
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    serveFile(job, url.host(), publication, path);
}

void PageSchemeHandler::serveFile(QWebEngineUrlRequestJob *job, const QString &viewId, const Publication &publication,
                                  const QString &path) {
    if (!publication.folder || path.contains(QChar(0))) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // A link in the folder that leads out of it, like a missing file, goes to the rule for outside
    // images.
    if (!isInside(QFileInfo(QDir::cleanPath(path)).canonicalFilePath(), QDir(*publication.folder).canonicalPath())) {
        serveImageOutsideFolder(job, viewId, QDir::cleanPath(path));
        return;
    }
    const auto type = LocalImageRule::pageResourceType(path);
    if (!type) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Regular files only, opened non-blocking: a FIFO named "x.png" must not stall the engine.
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    // The check is made on the open descriptor, not on the path, so it holds for the very file
    // that is then read.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *file = new QFile(job);
    // Once opened, the QFile closes the descriptor itself; if opening fails, it is still ours to
    // close.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        delete file;
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    job->reply(type->toUtf8(), file);
}

void PageSchemeHandler::serveImageOutsideFolder(QWebEngineUrlRequestJob *job, const QString &viewId,
                                                const QString &path) {
    ImagesBeside &beside = m_imagesBeside[viewId];
    const auto image = LocalImageRule::admit(path);
    // An image already counted passes without a second charge, so a page can show it repeatedly
    // even when the budget is used up.
    if (!image || (!beside.counted.contains(image->path) && !beside.budget.fits(image->size))) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const auto bytes = LocalImageRule::read(*image);
    if (!bytes) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Charged only after a successful read, so an unreadable image costs the page nothing.
    if (!beside.counted.contains(image->path)) {
        beside.budget.take(image->size);
        beside.counted.insert(image->path);
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(*bytes);
    buffer->open(QIODevice::ReadOnly);
    job->reply(image->mediaType.toUtf8(), buffer);
}

} // namespace Platform
