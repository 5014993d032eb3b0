#include "WebEngineSetup.h"

#include <QByteArray>
#include <QCoreApplication>

namespace Platform {

namespace {
// Without these, Chromium 102 prints with the legacy layout engine, whose line breaks and table
// and flex geometry differ from the screen layout the PDF slices are cut from.
constexpr char kPrintFlags[] =
    "--enable-blink-features=LayoutNGPrinting,LayoutNGTableFragmentation,LayoutNGFlexFragmentation,"
    "LayoutNGGridFragmentation";
} // namespace

void prepareWebEngine() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("LayoutNGPrinting")) {
        if (!flags.isEmpty())
            flags += ' ';
        flags += kPrintFlags;
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace Platform
