/*
 * Supplies the standard beep as one shared object, made on first use, which passes each call on to
 * QApplication.
 */
#include "desktop/SystemBeep.h"

#include <QApplication>

namespace Platform {

namespace {
class ApplicationBeep final : public SystemBeep {
public:
    void beep() override { QApplication::beep(); }
};
} // namespace

std::shared_ptr<SystemBeep> SystemBeep::standard() {
    static const std::shared_ptr<SystemBeep> beep = std::make_shared<ApplicationBeep>();
    return beep;
}

} // namespace Platform
