#pragma once

#include "desktop/Alerts.h"
#include "desktop/ExternalUrlOpener.h"
#include "desktop/RevealInFileManager.h"

#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CorvaneWelcomeNavigation;
class DemoPanel;
class HelpPanel;
class QBoxLayout;
class QMenuBar;
class QScrollArea;
class QVBoxLayout;
class SpacedText;
class TextButton;
class WelcomeTitleRow;

// What the welcome window reaches outside itself, handed in by the application (tests their fakes).
struct WelcomeServices {
    std::shared_ptr<Platform::RevealInFileManager> reveal;
    std::shared_ptr<Platform::Alerts> alerts;
    std::shared_ptr<Platform::ExternalUrlOpener> urlOpener;
    // Where the sample goes below: empty for the user's data folder.
    QString dataFolder;
};

// The welcome window: what Corvane is, the sample document revealed in the file manager, the way
// to open a Markdown file, and the Quick Look help. It switches between its welcome and help
// states; the settings window asks for the help through CorvaneWelcomeNavigation. Menus recognise
// it by this type.
class WelcomeWindow : public QWidget {
    Q_OBJECT

public:
    using Services = WelcomeServices;

    static constexpr int rowArrangementWidth = 960;

    explicit WelcomeWindow(CorvaneWelcomeNavigation &navigation, Services services, QWidget *parent = nullptr);
    ~WelcomeWindow() override;

    // The open welcome window, if any (there is at most one).
    static WelcomeWindow *current();
    // Raises the open welcome window, else shows the one make() builds (the owner wires it).
    static WelcomeWindow *showOrRaise(const std::function<WelcomeWindow *()> &make);

    bool showingHelp() const { return m_showingHelp; }
    void setShowingHelp(bool showing);
    // True while the body lays its two parts out side by side.
    bool usesRowArrangement() const;

    QString headerLabel() const;
    // "CORVANE   /   HELP" in the help state, else "CORVANE   /   " and the version text, "1.2"
    // when the information dictionary holds none.
    static QString headerLabel(bool showingHelp, const QVariant &shortVersion);
    // The support link: "mailto:" + the configured address + "?subject=Corvane%20support"; none
    // when the address is missing or gives no valid URL.
    static std::optional<QUrl> supportUrl();

    // The menus a window of this application carries; placed above the content.
    void setMenuBar(QMenuBar *menuBar);

    // "Show sample in Finder": writes the sample when absent and reveals it; an alert on failure.
    void showSampleInFinder();

signals:
    // "Open Markdown…" (button or Ctrl+O), with this window to close once a file is chosen.
    void openMarkdownRequested(QWidget *window);
    void showingHelpChanged(bool showingHelp);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLeftColumn(QWidget *column);
    void applyState();
    void updateArrangement();
    void takeHelpRequest();

    CorvaneWelcomeNavigation &m_navigation;
    Services m_services;
    bool m_showingHelp = false;
    std::optional<QString> m_sampleError;
    bool m_arranging = false;

    WelcomeTitleRow *m_titleRow = nullptr;
    QScrollArea *m_scroll = nullptr;
    QBoxLayout *m_body = nullptr;
    QWidget *m_leftColumn = nullptr;
    SpacedText *m_header = nullptr;
    SpacedText *m_title = nullptr;
    QWidget *m_welcomeItems = nullptr;
    QWidget *m_helpItems = nullptr;
    QVBoxLayout *m_welcomeLayout = nullptr;
    QVBoxLayout *m_helpLayout = nullptr;
    QWidget *m_actions = nullptr;
    DemoPanel *m_demo = nullptr;
    HelpPanel *m_help = nullptr;
};
