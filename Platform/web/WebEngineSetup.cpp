#include "WebEngineSetup.h"

#include "PageSchemeHandler.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QWebEngineUrlScheme>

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

    // Pages are served through our own scheme (setHtml refuses pages over 2 MB). Host syntax, so
    // the view id is the origin and relative links resolve inside the document's folder. Never
    // ContentSecurityPolicyIgnored: loads of the scheme must stay under the page's policy.
    QWebEngineUrlScheme scheme(PageSchemeHandler::scheme());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                    QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace Platform
