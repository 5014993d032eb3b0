#include "PageSchemeHandler.h"

#include "PageUrlMapping.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

bool isMediaType(const QString &mimeName) {
    return mimeName.startsWith(QLatin1String("image/")) || mimeName.startsWith(QLatin1String("audio/")) ||
           mimeName.startsWith(QLatin1String("video/")) || mimeName.startsWith(QLatin1String("font/"));
}

// The media type of a file by its name; several globs may claim one extension (".otf").
std::optional<QString> mediaTypeOf(const QString &path) {
    static const QMimeDatabase database;
    for (const QMimeType &type : database.mimeTypesForFileName(QFileInfo(path).fileName())) {
        if (isMediaType(type.name()))
            return type.name();
    }
    return std::nullopt;
}

bool isInside(const QString &canonicalFile, const QString &canonicalFolder) {
    if (canonicalFile.isEmpty() || canonicalFolder.isEmpty())
        return false;
    const QString prefix = canonicalFolder.endsWith(QLatin1Char('/')) ? canonicalFolder : canonicalFolder + QLatin1Char('/');
    return canonicalFile.startsWith(prefix);
}

} // namespace

PageSchemeHandler::PageSchemeHandler(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

PageSchemeHandler *PageSchemeHandler::forProfile(QWebEngineProfile *profile) {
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
    static std::atomic<quint64> next{1};
    return QStringLiteral("view-%1").arg(next++);
}

void PageSchemeHandler::publish(const QString &viewId, Publication publication) {
    m_pages.insert(viewId, std::move(publication));
}

void PageSchemeHandler::withdraw(const QString &viewId) { m_pages.remove(viewId); }

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job) {
    const QUrl url = job->requestUrl();
    const auto found = m_pages.constFind(url.host());
    if (found == m_pages.constEnd()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const Publication &publication = *found;
    const QString path = url.path(QUrl::FullyDecoded);
    if (path == PageUrlMapping::pagePath(publication.folder)) {
        if (url.query() != PageUrlMapping::generationQuery(publication.generation)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *buffer = new QBuffer(job);
        buffer->setData(publication.html);
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), buffer);
        return;
    }
    serveFile(job, publication, path);
}

void PageSchemeHandler::serveFile(QWebEngineUrlRequestJob *job, const Publication &publication, const QString &path) {
    const auto type = mediaTypeOf(path);
    if (!publication.folder || !type || path.contains(QChar(0)) ||
        !isInside(QFileInfo(QDir::cleanPath(path)).canonicalFilePath(), QDir(*publication.folder).canonicalPath())) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Regular files only, opened non-blocking: a FIFO named "x.png" must not stall the engine.
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *file = new QFile(job);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        delete file;
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    job->reply(type->toUtf8(), file);
}

} // namespace Platform
