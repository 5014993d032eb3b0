#include "PageSchemeHandler.h"

#include "PageUrlMapping.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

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
    m_pages.insert(viewId, Published{std::move(publication), {}, {}});
}

void PageSchemeHandler::withdraw(const QString &viewId) { m_pages.remove(viewId); }

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job) {
    const QUrl url = job->requestUrl();
    const auto found = m_pages.find(url.host());
    if (found == m_pages.end()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const Publication &publication = found->publication;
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
    serveFile(job, *found, path);
}

void PageSchemeHandler::serveFile(QWebEngineUrlRequestJob *job, Published &published, const QString &path) {
    const Publication &publication = published.publication;
    if (!publication.folder || path.contains(QChar(0))) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    if (!isInside(QFileInfo(QDir::cleanPath(path)).canonicalFilePath(), QDir(*publication.folder).canonicalPath())) {
        serveImageOutsideFolder(job, published, QDir::cleanPath(path));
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

void PageSchemeHandler::serveImageOutsideFolder(QWebEngineUrlRequestJob *job, Published &published,
                                                const QString &path) {
    const auto image = LocalImageRule::admit(path);
    if (!image || (!published.counted.contains(image->path) && !published.budget.fits(image->size))) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const auto bytes = LocalImageRule::read(*image);
    if (!bytes) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    if (!published.counted.contains(image->path)) {
        published.budget.take(image->size);
        published.counted.insert(image->path);
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(*bytes);
    buffer->open(QIODevice::ReadOnly);
    job->reply(image->mediaType.toUtf8(), buffer);
}

} // namespace Platform

