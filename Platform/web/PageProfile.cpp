#include "web/PageProfile.h"

#include "web/PageSchemeHandler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineProfile>

namespace Platform {

QWebEngineProfile *PageProfile::shared() {
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        // Without a storage name a profile is off-the-record: no cache, cookies or storage on disk.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        keepInMemory(profile);
        PageSchemeHandler::forProfile(profile);
    }
    return profile;
}

QString PageProfile::unwritableStoragePath() {
    // Below a character device: mkdir fails with ENOTDIR, for root too.
    return QStringLiteral("/dev/null/corvane-page-storage");
}

void PageProfile::keepInMemory(QWebEngineProfile *profile) {
    Q_ASSERT(profile->isOffTheRecord());
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setPersistentStoragePath(unwritableStoragePath());
    profile->setSpellCheckEnabled(false);
}

} // namespace Platform
