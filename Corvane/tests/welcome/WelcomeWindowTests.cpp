/*
 * Drives the welcome window through its buttons, shortcuts and the shared navigation object, with
 * fakes standing in for the file manager, the alerts and the URL opener. The fixture builds the
 * window on a scratch data folder, and the tests find its parts by object name, so renaming a
 * widget breaks them. The window has two states, welcome and help, which share the sample and open
 * buttons but differ in titles, right side and remaining links. The navigation object is shared by
 * the whole process, so its help request is cleared before and after each fixture test.
 */
#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "appearance/ApplicationPalette.h"
#include "appearance/SpacedText.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeExternalUrlOpener.h"
#include "fakes/FakeRevealInFileManager.h"
#include "welcome/CorvaneWelcomeNavigation.h"
#include "welcome/SampleDocument.h"
#include "welcome/WelcomeWindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

using Platform::PageAppearance;

// Owns the fakes and keeps the window in a QPointer, which turns null by itself when a test closes
// or deletes the window.
class WelcomeWindowTest : public ::testing::Test {
protected:
    void SetUp() override { CorvaneWelcomeNavigation::shared().setHelpRequested(false); }
    void TearDown() override {
        // The window is deleted here, before the fixture's members go, so the scratch folder is
        // still there while it is being destroyed.
        if (m_window)
            delete m_window.data();
        CorvaneWelcomeNavigation::shared().setHelpRequested(false);
    }

    // Gives the window the same fake objects the fixture holds, so a test can click a button and
    // then read from the fake what was asked. The returned reference is valid until m_window is
    // deleted.
    WelcomeWindow &make(QSize size = QSize(1280, 800)) {
        WelcomeServices services{m_reveal, m_alerts, m_opener, m_data.path()};
        m_window = new WelcomeWindow(CorvaneWelcomeNavigation::shared(), services);
        TestSupport::showOffscreen(*m_window, size);
        return *m_window;
    }
    QAbstractButton *button(const char *name) { return m_window->findChild<QAbstractButton *>(name); }
    // Reads a spaced label's own text. A wrong name would dereference null, so it suits only
    // labels that exist in both states.
    QString text(const char *name) { return m_window->findChild<SpacedText *>(name)->text(); }

    std::shared_ptr<Platform::FakeRevealInFileManager> m_reveal = std::make_shared<Platform::FakeRevealInFileManager>();
    std::shared_ptr<Platform::FakeAlerts> m_alerts = std::make_shared<Platform::FakeAlerts>();
    std::shared_ptr<Platform::FakeExternalUrlOpener> m_opener = std::make_shared<Platform::FakeExternalUrlOpener>();
    TestSupport::ScratchDir m_data;
    QPointer<WelcomeWindow> m_window;
};

TEST_F(WelcomeWindowTest, ShowSampleWritesAndRevealsItOrAlerts) {
    WelcomeWindow &window = make();
    const QString sample = SampleDocument::path(m_data.path());
    button("showSampleButton")->click();
    ASSERT_EQ(m_reveal->revealed().size(), 1);
    // Each reveal is recorded as a list of URLs, so one click must add one entry that holds just
    // the sample's file.
    EXPECT_EQ(m_reveal->revealed().constFirst(), QList<QUrl>({QUrl::fromLocalFile(sample)}));
    EXPECT_TRUE(QFileInfo(sample).isFile());
    button("showSampleButton")->click();
    EXPECT_EQ(m_reveal->revealed().size(), 2);
    EXPECT_TRUE(m_alerts->shown().isEmpty());

    // A regular file where the folder must be: the alert, nothing revealed.
    QFile::remove(sample);
    // The folder left by the first clicks has to go first, because a file named Corvane cannot be
    // written while a folder of that name exists.
    QDir(m_data.filePath("Corvane")).removeRecursively();
    m_data.write("Corvane", "x");
    button("showSampleButton")->click();
    ASSERT_EQ(m_alerts->shown().size(), 1);
    const auto &alert = m_alerts->shown().constFirst();
    EXPECT_EQ(alert.parent, &window);
    EXPECT_EQ(alert.request.messageText, "Couldn’t show the sample");
    EXPECT_FALSE(alert.request.informativeText.isEmpty());
    ASSERT_EQ(alert.request.buttons.size(), 1);
    EXPECT_EQ(alert.request.buttons[0].text, "OK");
    EXPECT_EQ(alert.request.buttons[0].role, Platform::AlertButton::Role::reject);
    // Still the two reveals from before: a sample that could not be written is not revealed.
    EXPECT_EQ(m_reveal->revealed().size(), 2);
    // Dismissed (Escape or OK), the next press tries again from the start.
    ASSERT_TRUE(m_alerts->answer(0));
    // With the blocking file gone the folder can be made again, so the third reveal comes and the
    // alert count stays at 1.
    QFile::remove(m_data.filePath("Corvane"));
    button("showSampleButton")->click();
    EXPECT_EQ(m_reveal->revealed().size(), 3);
    EXPECT_EQ(m_alerts->shown().size(), 1);
}

TEST_F(WelcomeWindowTest, StatesChangeTitlesHeaderAndRightSide) {
    WelcomeWindow &window = make();
    struct Expect {
        const char *windowTitle;
        QString header;
        const char *headline;
        bool demo;
    };
    // The version macro is a string literal joined to its neighbours when compiling, so the
    // expected header follows the project's version without an edit here.
    const Expect welcome{"Corvane", "CORVANE   /   " CORVANE_PROJECT_VERSION, "Markdown,\nright in Finder.", true};
    const Expect help{"Quick Look help", "CORVANE   /   HELP", "Let’s get the\npreview working.", false};
    // Looks the widgets up afresh at each call, so the same check serves after every change of
    // state. Exactly one of the two right-hand panels may be visible.
    const auto check = [&](const Expect &e) {
        EXPECT_EQ(window.windowTitle(), e.windowTitle);
        EXPECT_EQ(window.findChild<QLabel *>("welcomeTitle")->text(), e.windowTitle);
        EXPECT_EQ(text("welcomeHeader"), e.header);
        EXPECT_EQ(text("welcomeHeadline"), e.headline);
        EXPECT_EQ(window.findChild<QWidget *>("demoPanel")->isVisible(), e.demo);
        EXPECT_EQ(window.findChild<QWidget *>("helpPanel")->isVisible(), !e.demo);
        EXPECT_TRUE(button("showSampleButton")->isVisible());
        EXPECT_TRUE(button("openMarkdownButton")->isVisible());
    };
    check(welcome);
    button("getHelpButton")->click();
    check(help);
    EXPECT_TRUE(button("contactSupportLink")->isVisible());
    button("backToWelcomeButton")->click();
    check(welcome);
    // A screen reader should meet the title as a heading, and after the way through help and back
    // its name must be the welcome title again.
    auto *title = QAccessible::queryAccessibleInterface(window.findChild<QLabel *>("welcomeTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->role(), QAccessible::Heading);
    EXPECT_EQ(title->text(QAccessible::Name), "Corvane");
}

TEST_F(WelcomeWindowTest, HelpRequestsFromOutsideAreTakenOnce) {
    // Set before the window exists, so the constructor has to look at the flag itself; a change
    // signal alone would come too early to be seen.
    CorvaneWelcomeNavigation::shared().setHelpRequested(true);
    WelcomeWindow &window = make();
    EXPECT_TRUE(window.showingHelp()) << "a request pending at creation";
    // The window clears the request as it takes it. Left set, the flag would not change at the
    // next request, and a later window would open in help.
    EXPECT_FALSE(CorvaneWelcomeNavigation::shared().helpRequested());
    button("backToWelcomeButton")->click();
    CorvaneWelcomeNavigation::shared().setHelpRequested(true);
    EXPECT_TRUE(window.showingHelp()) << "a request while shown";
    EXPECT_FALSE(CorvaneWelcomeNavigation::shared().helpRequested());
    CorvaneWelcomeNavigation::shared().setHelpRequested(false);
    EXPECT_TRUE(window.showingHelp()) << "false never leaves the help";
    EXPECT_EQ(WelcomeWindow::current(), &window);
}

TEST(WelcomeHeaderTest, VersionOrItsFallback) {
    struct Case {
        bool help;
        QVariant version;
        const char *label;
    };
    // Only a version held as text is used: the integer 14 falls back to 1.2 just like an absent
    // value. In the help state the version plays no part.
    const Case cases[] = {
        {false, QVariant("1.4"), "CORVANE   /   1.4"}, {false, QVariant(), "CORVANE   /   1.2"},
        {false, QVariant(14), "CORVANE   /   1.2"},   {true, QVariant("1.4"), "CORVANE   /   HELP"},
        {true, QVariant(), "CORVANE   /   HELP"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WelcomeWindow::headerLabel(c.help, c.version), c.label);
}

TEST_F(WelcomeWindowTest, ShowOrRaiseKeepsOneWindow) {
    int made = 0;
    const auto make = [&] {
        ++made;
        return new WelcomeWindow(CorvaneWelcomeNavigation::shared(), WelcomeServices{m_reveal, m_alerts, m_opener, m_data.path()});
    };
    // The factory counts its calls, so a second showOrRaise that returns the same pointer with the
    // count still at 1 proves that the open window was reused.
    m_window = WelcomeWindow::showOrRaise(make);
    EXPECT_EQ(WelcomeWindow::showOrRaise(make), m_window.data());
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(m_window->close());
    // Closing schedules the deletion for later, and no event loop runs here, so the pending
    // deletions are delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(m_window) << "a closed welcome window is gone";
    m_window = WelcomeWindow::showOrRaise(make);
    EXPECT_EQ(made, 2);
}

// The switch is tested at its edge, 959 against 960, and again at a height of 400, where a
// vertical scroll bar taking some of the width must not turn 960 into a column.
TEST_F(WelcomeWindowTest, BodyIsARowFrom960Wide) {
    struct Case {
        int width;
        int height;
        bool row;
    };
    // A short window scrolls: the width without scroll bars still decides.
    const Case cases[] = {{1280, 800, true}, {960, 800, true}, {959, 800, false}, {700, 800, false},
                          {961, 800, true}, {960, 400, true}, {959, 400, false}};
    WelcomeWindow &window = make();
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 x %2").arg(c.width).arg(c.height).toStdString());
        window.resize(c.width, c.height);
        // The new size reaches the layout through events, so the positions below are stale until
        // these have been processed.
        QCoreApplication::processEvents();
        EXPECT_EQ(window.usesRowArrangement(), c.row);
        QWidget *left = window.findChild<QWidget *>("welcomeLeftColumn");
        if (c.row) {
            EXPECT_EQ(left->width(), 390);
            EXPECT_EQ(left->x(), 68);
        } else {
            EXPECT_EQ(left->x(), 32);
            // Stacked, the demo must start below the bottom edge of the left column; both points
            // are mapped to the window because the two widgets need not share a parent.
            EXPECT_GT(window.findChild<QWidget *>("demoPanel")->mapTo(&window, QPoint(0, 0)).y(),
                      left->mapTo(&window, QPoint(0, left->height())).y());
        }
    }
}

TEST_F(WelcomeWindowTest, OpenMarkdownAndSupportLinkAskOutside) {
    WelcomeWindow &window = make();
    QSignalSpy open(&window, &WelcomeWindow::openMarkdownRequested);
    button("openMarkdownButton")->click();
    QTest::keySequence(&window, QKeySequence::Open);
    // The button and the shortcut must each emit once; a shortcut bound twice would be ambiguous
    // and leave the count at 1.
    ASSERT_EQ(open.count(), 2);
    // The signal carries the asking window, so whoever answers it knows where the request came
    // from.
    EXPECT_EQ(open.at(0).at(0).value<QWidget *>(), &window);
    button("getHelpButton")->click();
    QTest::keySequence(&window, QKeySequence::Open);
    EXPECT_EQ(open.count(), 3) << "Ctrl+O in the help state too";
    button("contactSupportLink")->click();
    ASSERT_EQ(m_opener->opened().size(), 1);
    EXPECT_EQ(m_opener->opened().constFirst(), QUrl("mailto:support@example.org?subject=Corvane%20support"));
}

TEST_F(WelcomeWindowTest, LooksInBothStatesAndAppearances) {
    for (const PageAppearance appearance : {PageAppearance::light, PageAppearance::dark}) {
        TestSupport::ForcedAppearance forced(appearance);
        WelcomeWindow &window = make();
        const QString name = TestSupport::appearanceName(appearance);
        const QImage welcome = TestSupport::grab(window, "welcome-" + name);
        EXPECT_EQ(TestSupport::pixel(welcome, QPoint(5, 5)), CorvaneAppearance::color(CorvaneAppearance::Role::shell));
        // Row 53 near the left edge lies on the line that closes the header, while (5, 5) is bare
        // ground.
        EXPECT_EQ(TestSupport::pixel(welcome, QPoint(5, 53)), CorvaneAppearance::color(CorvaneAppearance::Role::line));
        window.setShowingHelp(true);
        TestSupport::grab(window, "help-" + name);
        window.resize(800, 800);
        QCoreApplication::processEvents();
        TestSupport::grab(window, "help-narrow-" + name);
        window.setShowingHelp(false);
        TestSupport::grab(window, "welcome-narrow-" + name);
        // Deleted before the next appearance is forced, so the dark round starts with a new window
        // in its welcome state.
        delete m_window.data();
    }
}

} // namespace

namespace {

// Both states' Tab order, light and dark: every control a named stop showing focus when reached.
TEST_F(WelcomeWindowTest, EveryTabStopIsNamedAndShowsFocus) {
    ApplicationPalette::follow();
    struct Following {
        // A destructor stops the palette following even when the test leaves early, so later tests
        // do not inherit it.
        ~Following() { ApplicationPalette::stopFollowing(); }
    } following;
    WelcomeWindow &window = make();
    for (const auto appearance : {Platform::PageAppearance::light, Platform::PageAppearance::dark}) {
        TestSupport::ForcedAppearance forced(appearance);
        // Help swaps the help button for two stops, support and back, so the expected order has
        // three names in one state and four in the other.
        const std::pair<bool, QStringList> states[] = {
            {false, {"showSampleButton", "openMarkdownButton", "getHelpButton"}},
            {true, {"showSampleButton", "openMarkdownButton", "contactSupportLink", "backToWelcomeButton"}},
        };
        for (const auto &[help, expected] : states) {
            SCOPED_TRACE(TestSupport::appearanceName(appearance).toStdString() + (help ? " help" : " welcome"));
            window.setShowingHelp(help);
            QCoreApplication::processEvents();
            EXPECT_EQ(TestSupport::checkTabOrder(window, TestSupport::appearanceName(appearance)), expected);
        }
    }
}

} // namespace
