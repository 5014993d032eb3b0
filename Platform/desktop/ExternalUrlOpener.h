#pragma once

#include <QUrl>

#include <memory>

namespace Platform {

// Hands a URL to the desktop (browser, mail client). The standard one is
// QDesktopServices::openUrl, never a shell; tests hand views a FakeExternalUrlOpener.
class ExternalUrlOpener {
public:
    virtual ~ExternalUrlOpener() = default;
    virtual bool open(const QUrl &url) = 0;

    static std::shared_ptr<ExternalUrlOpener> standard();
};

} // namespace Platform
