/*
 * Tests the settings window as a whole: which pane is on show, how the sidebar drives and mirrors
 * the selection, how keyboard and screen reader get about, and which colours are painted. Panes
 * are changed by a row click, an accessible press or select(). A change replaces the pane widget,
 * so its contents are looked up afresh, while the sidebar rows stay with the window and can be
 * kept across changes. Appearances are forced by scoped objects that must be in force before the
 * window is drawn.
 */
#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "appearance/ApplicationPalette.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/SpacedText.h"
#include "foundation/UserDefaults.h"
#include "settings/SettingsPane.h"
#include "settings/SettingsWindow.h"
#include "settings/SidebarRow.h"

#include <QAccessible>
#include <QScrollArea>

namespace {

using Role = CorvaneAppearance::Role;
using Platform::PageAppearance;

class SettingsWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Some tests delete their window themselves; the QPointer is then null and nothing is left
        // to do.
        if (m_window)
            delete m_window.data();
    }
    // May be called again in one test, provided the previous window has been deleted first. No URL
    // opener is passed, as nothing here follows a link.
    SettingsWindow &make() {
        m_window = new SettingsWindow(SettingsServices{&m_defaults, nullptr, [this](const QString &id) { m_opened.append(id); }});
        TestSupport::showOffscreen(*m_window);
        return *m_window;
    }
    // Searches the pane on show rather than the whole window, so a replaced pane still awaiting
    // deletion cannot answer for the new one.
    QString numberLine() { return m_window->paneView()->findChild<SpacedText *>("settingsNumber")->text(); }

    TestSupport::ScratchDir m_dir;
    Platform::UserDefaults m_defaults{m_dir.filePath("defaults.json")};
    QPointer<SettingsWindow> m_window;
    QStringList m_opened;
};

TEST(SettingsPaneTest, PanesInOrderWithNumbersAndExactRawValues) {
    const QList<SettingsPane> panes = SettingsPanes::all();
    QStringList raw, numbers;
    for (SettingsPane pane : panes) {
        raw.append(SettingsPanes::rawValue(pane));
        numbers.append(SettingsPanes::number(pane));
        // The raw value must lead back to the same pane, since the tests here also build row names
        // from it.
        EXPECT_EQ(SettingsPanes::fromRawValue(SettingsPanes::rawValue(pane)), pane);
    }
    EXPECT_EQ(raw, QStringList({"General", "Scratchpad", "Preview", "About"}));
    EXPECT_EQ(numbers, QStringList({"01", "02", "03", "04"}));
    // Matching is exact: neither a different case, as in "general", nor a trailing space, as in
    // "About ", is forgiven.
    for (const char *other : {"general", "About ", "", "Settings"})
        EXPECT_FALSE(SettingsPanes::fromRawValue(QString::fromLatin1(other))) << other;
}

TEST_F(SettingsWindowTest, OpensOnGeneralAndSwitchesPanes) {
    SettingsWindow &window = make();
    EXPECT_EQ(window.size(), QSize(800, 588));
    EXPECT_EQ(window.windowTitle(), "Settings");
    EXPECT_EQ(window.selection(), SettingsPane::general);
    EXPECT_EQ(numberLine(), "01 / PREFERENCES");
    const QList<SidebarRow *> rows = window.findChildren<SidebarRow *>();
    QStringList titles;
    for (SidebarRow *row : rows)
        titles.append(row->text());
    EXPECT_EQ(titles, QStringList({"General", "Scratchpad", "Preview", "About"}));

    struct Case {
        const char *row;
        SettingsPane pane;
        const char *number;
        const char *paneName;
    };
    // Runs from the bottom row up, starting from General, so each click is a real change of pane
    // and the last one returns to where it began.
    const Case cases[] = {
        {"sidebarRowAbout", SettingsPane::about, "04", "aboutPane"},
        {"sidebarRowPreview", SettingsPane::preview, "03", "previewPane"},
        {"sidebarRowScratchpad", SettingsPane::scratchpad, "02", "scratchpadPane"},
        {"sidebarRowGeneral", SettingsPane::general, "01", "generalPane"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // A QPointer, so that it reads as null once the old pane is destroyed.
        QPointer<QWidget> before = window.paneView();
        window.findChild<SidebarRow *>(c.row)->click();
        EXPECT_EQ(window.selection(), c.pane);
        EXPECT_EQ(window.paneView()->objectName(), c.paneName);
        EXPECT_EQ(numberLine(), QString(c.number) + " / PREFERENCES");
        // The old pane is released through a deferred delete, which waits for the event loop.
        // Delivering those events by hand makes the check below possible at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(before) << "the old pane is gone";
        for (SidebarRow *row : rows) {
            // Asks the accessibility interface, so the selection is checked as assistive tools get
            // it and not just as it is painted.
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(row);
            EXPECT_EQ(face->state().selected, row->objectName() == c.row) << row->objectName().toStdString();
        }
        EXPECT_EQ(window.size(), QSize(800, 588));
    }
    // The detail takes what the sidebar leaves: 800 - 612 = 188.
    EXPECT_EQ(window.findChild<QScrollArea *>("settingsDetail")->width(), 612);
}

// A screen reader changes pane by pressing a row; exactly one row then reads as selected.
TEST_F(SettingsWindowTest, SidebarRowsChangePaneOnTheScreenReadersPress) {
    SettingsWindow &window = make();
    const QList<SidebarRow *> rows = window.findChildren<SidebarRow *>();
    // About comes twice on purpose: pressing the row that is already selected must leave it
    // selected, not toggle it off.
    for (SettingsPane pane : {SettingsPane::preview, SettingsPane::about, SettingsPane::about, SettingsPane::general}) {
        SCOPED_TRACE(SettingsPanes::rawValue(pane).toStdString());
        auto *row = window.findChild<SidebarRow *>("sidebarRow" + SettingsPanes::rawValue(pane));
        ASSERT_TRUE(TestSupport::doAccessibleAction(row, QAccessibleActionInterface::pressAction()))
            << TestSupport::accessibleActions(row).join(", ").toStdString();
        EXPECT_EQ(window.selection(), pane);
        int selected = 0;
        // Counting over all rows catches a previous row that still reads as selected, which
        // checking the pressed row alone would miss.
        for (SidebarRow *each : rows)
            selected += TestSupport::readsChecked(each) ? 1 : 0;
        EXPECT_EQ(selected, 1);
        EXPECT_TRUE(TestSupport::readsChecked(row));
    }
}

// Tab reaches every control of each pane, each a named stop showing focus, light and dark.
TEST_F(SettingsWindowTest, EveryTabStopIsNamedAndShowsFocus) {
    ApplicationPalette::follow();
    // The destructor ends the following however the test body is left, so the palette does not
    // keep changing in later tests.
    struct Following {
        ~Following() { ApplicationPalette::stopFollowing(); }
    } following;
    const QStringList rows{"sidebarRowGeneral", "sidebarRowScratchpad", "sidebarRowPreview", "sidebarRowAbout"};
    // The controls are listed in the order Tab reaches them. Nothing is stored here, so the
    // shortcut switch is on and its picker enabled; a disabled picker would not be a stop.
    const std::pair<SettingsPane, QStringList> panes[] = {
        {SettingsPane::general, {"troubleshootQuickLookButton"}},
        {SettingsPane::scratchpad, {"scratchpadShortcutSwitch", "scratchpadShortcutPicker"}},
        {SettingsPane::preview, {"openLinksExternallySwitch"}},
        {SettingsPane::about, {"repositoryLink", "sendFeedbackButton"}},
    };
    SettingsWindow &window = make();
    for (const auto appearance : {PageAppearance::light, PageAppearance::dark}) {
        TestSupport::ForcedAppearance forced(appearance);
        for (const auto &[pane, controls] : panes) {
            SCOPED_TRACE(SettingsPanes::rawValue(pane).toStdString() + " " + TestSupport::appearanceName(appearance).toStdString());
            window.select(pane);
            QCoreApplication::processEvents();
            const QStringList stops = TestSupport::checkTabOrder(
                window, TestSupport::appearanceName(appearance) + "-" + SettingsPanes::rawValue(pane));
            // The four rows come first on each pane, then its own controls, so About gives 4 + 2 =
            // 6 stops.
            EXPECT_EQ(stops, rows + controls);
        }
    }
}

TEST_F(SettingsWindowTest, OneWindowAndEveryOpeningStartsOnGeneral) {
    SettingsServices services{&m_defaults, nullptr, {}};
    m_window = SettingsWindow::showOrRaise(services);
    m_window->select(SettingsPane::about);
    // A second call returns the open window and leaves its pane alone.
    EXPECT_EQ(SettingsWindow::showOrRaise(services), m_window.data());
    EXPECT_EQ(m_window->selection(), SettingsPane::about);
    // After this, showOrRaise has to notice that its window is gone and build another. The new one
    // starts on General, so the last pane is not remembered.
    delete m_window.data();
    m_window = SettingsWindow::showOrRaise(services);
    EXPECT_EQ(m_window->selection(), SettingsPane::general);
}

TEST_F(SettingsWindowTest, SidebarAndDetailFollowTheAppearance) {
    for (const PageAppearance appearance : {PageAppearance::light, PageAppearance::dark}) {
        TestSupport::ForcedAppearance forced(appearance);
        // Built inside the loop, after the appearance is forced, so each round paints a window
        // that started in that appearance.
        SettingsWindow &window = make();
        for (SettingsPane pane : SettingsPanes::all()) {
            window.select(pane);
            const QImage shot = TestSupport::grab(
                window, SettingsPanes::rawValue(pane) + "-" + TestSupport::appearanceName(appearance));
            // The sample points avoid text: low in the sidebar, its last column (x = 187 of a
            // width of 188), and the top of the detail.
            EXPECT_EQ(TestSupport::pixel(shot, QPoint(5, 500)), CorvaneAppearance::color(Role::rail));
            EXPECT_EQ(TestSupport::pixel(shot, QPoint(187, 300)), CorvaneAppearance::color(Role::line));
            EXPECT_EQ(TestSupport::pixel(shot, QPoint(600, 20)), CorvaneAppearance::color(Role::shell));
            // The selected row: soft fill, inset 12 from the sidebar's edge.
            QWidget *row = window.findChild<SidebarRow *>("sidebarRow" + SettingsPanes::rawValue(pane));
            // 6 from the right edge and 4 down, where the row shows its fill and not its title.
            const QPoint inRow = row->mapTo(&window, QPoint(row->width() - 6, 4));
            EXPECT_EQ(TestSupport::pixel(shot, inRow), CorvaneAppearance::color(Role::soft));
            EXPECT_EQ(row->mapTo(&window, QPoint(0, 0)).x(), 12);
        }
        // Deleted here because the next round's make() overwrites the pointer.
        delete m_window.data();
    }
}

} // namespace
