#include "web/WebEngineSetup.h"

#include "web/PageUrlMapping.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWebEngineUrlScheme>

namespace Platform {

namespace {
// Without these, Chromium 102 prints with the legacy layout engine, whose line breaks and table
// and flex geometry differ from the screen layout the PDF slices are cut from.
constexpr char kPrintFlags[] =
    "--enable-blink-features=LayoutNGPrinting,LayoutNGTableFragmentation,LayoutNGFlexFragmentation,"
    "LayoutNGGridFragmentation";
// A page's script must never reach the network: WebRTC would otherwise send STUN over UDP past
// the policy's connect-src 'none'. Without a proxy this leaves WebRTC no UDP at all.
constexpr char kWebRtcFlag[] = "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";

void appendFlag(QByteArray &flags, const char *flag, const char *marker) {
    if (flags.contains(marker))
        return;
    if (!flags.isEmpty())
        flags += ' ';
    flags += flag;
}

} // namespace

void enableWebEngineAccessibility() {
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
}

void quietWebEngineLogging() { QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false")); }

void prepareWebEngine() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    enableWebEngineAccessibility();
    quietWebEngineLogging();
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    appendFlag(flags, kPrintFlags, "LayoutNGPrinting");
    // Set last, so a user's own ip-handling choice earlier on the line cannot loosen it.
    flags += ' ';
    flags += kWebRtcFlag;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    // Pages are served through our own scheme (setHtml refuses pages over 2 MB). Host syntax, so
    // the view id is the origin and relative links resolve inside the document's folder. Never
    // ContentSecurityPolicyIgnored: loads of the scheme must stay under the page's policy.
    QWebEngineUrlScheme scheme(PageUrlMapping::scheme());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                    QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace Platform
