#pragma once

#include <QWebEnginePage>

#include <functional>

namespace Platform {

class PageLoader;

// A page for showing our rendered pages: scripts open no windows, a drop never navigates,
// unknown schemes are never handed to the desktop, no PDF viewer, no file or remote access from
// local content, no clipboard access. Link activations come from the click-capture bridge as
// linkActivated(href); acceptNavigationRequest stays as the backstop through the navigation
// policy, which by default admits only the loader's current page and never a link click. Only
// the loader starts pages: any other navigation that is not a link click (a refresh, a script's
// location change, a form, a frame) is refused before the policy is asked, also to the page
// itself. Console messages reach the loader (its article replacements report through them).
class HardenedPage : public QWebEnginePage {
    Q_OBJECT
public:
    // profile: off-the-record, outliving the page (PageProfile::shared() when null).
    explicit HardenedPage(QWebEngineProfile *profile = nullptr, QObject *parent = nullptr);

    PageLoader *loader() const { return m_loader; }

    using NavigationPolicy = std::function<bool(const QUrl &url, NavigationType type, bool isMainFrame)>;
    // Decides every navigation the engine asks about; it must not start a load itself.
    void setNavigationPolicy(NavigationPolicy policy) { m_policy = std::move(policy); }

    // Navigations refused so far.
    int refusedNavigations() const { return m_refused; }

signals:
    // A link was activated (click or Enter) and stopped; href as the page reports it.
    void linkActivated(const QString &href);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    PageLoader *m_loader;
    NavigationPolicy m_policy;
    int m_refused = 0;
};

} // namespace Platform
