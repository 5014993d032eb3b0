#pragma once

#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

namespace Platform {

// Keeps every page of a profile to what its own document may show. A page's `file:` requests
// (which its policy admits for images, media and fonts) are sent to its own page scheme host, so
// the scheme handler's one rule decides them, as it does for relative sources; requests of the
// page scheme for another view's host are blocked.
class PageRequestInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    // The interceptor of this profile, installed on first use (owned by the profile).
    static PageRequestInterceptor *forProfile(QWebEngineProfile *profile);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    explicit PageRequestInterceptor(QObject *parent);
};

} // namespace Platform
