/*
 * Passes a URL to QDesktopServices::openUrl through a subclass visible only here; standard()
 * creates it once and shares it among callers.
 */
#include "desktop/ExternalUrlOpener.h"

#include <QDesktopServices>

namespace Platform {

namespace {
class DesktopUrlOpener final : public ExternalUrlOpener {
public:
    bool open(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};
} // namespace

std::shared_ptr<ExternalUrlOpener> ExternalUrlOpener::standard() {
    static const std::shared_ptr<ExternalUrlOpener> opener = std::make_shared<DesktopUrlOpener>();
    return opener;
}

} // namespace Platform
