#include "PageProfile.h"

#include "PageSchemeHandler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineProfile>

namespace Platform {

QWebEngineProfile *PageProfile::shared() {
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        // Without a storage name a profile is off-the-record: no cache, cookies or storage on disk.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setSpellCheckEnabled(false);
        PageSchemeHandler::forProfile(profile);
    }
    return profile;
}

} // namespace Platform
