/*
 * Drives the settings panes inside an offscreen window and compares what the widgets show, what
 * the defaults store holds and what the injected callbacks received. The shared fixture gives a
 * test its own scratch defaults file, a fake URL opener and a log of requested window ids, so a
 * click can be followed to its effect. An open widget may follow a stored change a little later,
 * so such checks wait with waitUntil. The About texts and the hot key status row are tested
 * without the fixture, while the scratchpad tests derive from it and add finders for their
 * controls.
 */
#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/TextButton.h"
#include "fakes/FakeExternalUrlOpener.h"
#include "foundation/UserDefaults.h"
#include "settings/AboutView.h"
#include "settings/HotKeyStatusRow.h"
#include "settings/PreviewSettingsView.h"
#include "settings/SettingsButton.h"
#include "settings/SettingsWindow.h"
#include "settings/SwitchToggle.h"
#include "welcome/CorvaneWelcomeNavigation.h"
#include "welcome/WelcomeWindow.h"

#include <QLabel>

namespace {

using Role = CorvaneAppearance::Role;

// A test calls make() with its pane first; until then both window pointers are null. The welcome
// window appears when a pane asks for it through the callback given to the settings window.
class SettingsPanesTest : public ::testing::Test {
protected:
    // The help request sits in a shared object that outlives a single test, so a leftover request
    // would leak into the next one. It is cleared on both sides of the test.
    void SetUp() override { CorvaneWelcomeNavigation::shared().setHelpRequested(false); }
    void TearDown() override {
        // QPointer turns null when its window is destroyed, so a window already gone is not
        // deleted twice. The delete has to happen here, before the members go, because the window
        // holds a pointer to m_defaults and a callback that captures the fixture.
        if (m_window)
            delete m_window.data();
        if (m_welcome)
            delete m_welcome.data();
        // The factory is static, so one set by a test would otherwise build its section in the
        // preview panes of later tests.
        PreviewSettingsView::setThemeSectionFactory({});
        CorvaneWelcomeNavigation::shared().setHelpRequested(false);
    }
    // Call it once per test: m_window keeps one window, and TearDown deletes the one it points to
    // at the end.
    SettingsWindow &make(SettingsPane pane) {
        // The callback logs each id before it acts on it. A second "welcome" request is therefore
        // logged too, but it builds no second window while the first is alive.
        m_window = new SettingsWindow(SettingsServices{&m_defaults, m_opener, [this](const QString &id) {
            m_opened.append(id);
            if (id == "welcome" && !m_welcome)
                m_welcome = new WelcomeWindow(CorvaneWelcomeNavigation::shared(),
                                              WelcomeServices{Platform::RevealInFileManager::standard(),
                                                              Platform::Alerts::standard(),
                                                              Platform::ExternalUrlOpener::standard(),
                                                              {}});
        }});
        // Selecting before showing means the window first appears with the pane under test already
        // in place.
        m_window->select(pane);
        TestSupport::showOffscreen(*m_window);
        return *m_window;
    }

    // Members are built in this order and destroyed in reverse: the directory must exist before
    // m_defaults takes its path from it, and must outlast the store.
    TestSupport::ScratchDir m_dir;
    Platform::UserDefaults m_defaults{m_dir.filePath("defaults.json")};
    // Shared with the window, so the test can still read what was opened.
    std::shared_ptr<Platform::FakeExternalUrlOpener> m_opener = std::make_shared<Platform::FakeExternalUrlOpener>();
    QPointer<SettingsWindow> m_window;
    QPointer<WelcomeWindow> m_welcome;
    // Holds the requested ids in order, repeats included.
    QStringList m_opened;
};

// Takes one key through absent, false, true, false from outside, and absent again, checking after
// each step that switch and store agree.
TEST_F(SettingsPanesTest, LinksSwitchWritesItsKeyAndFollowsOtherWriters) {
    SettingsWindow &window = make(SettingsPane::preview);
    auto *toggle = window.findChild<SwitchToggle *>("openLinksExternallySwitch");
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isChecked()) << "true when nothing is stored";
    // An invalid QVariant means that the key has no value. Reading a bool would not tell an unset
    // key from a stored one.
    EXPECT_FALSE(m_defaults.objectForKey("OpenPreviewLinksExternally").isValid()) << "showing writes nothing";
    toggle->click();
    EXPECT_EQ(m_defaults.objectForKey("OpenPreviewLinksExternally"), QVariant(false));
    toggle->click();
    EXPECT_EQ(m_defaults.objectForKey("OpenPreviewLinksExternally"), QVariant(true));
    // A write elsewhere (another window, the tray) shows in the open pane.
    m_defaults.setValue("OpenPreviewLinksExternally", false);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !toggle->isChecked(); }));
    // Removing the key brings back the default of true; the switch must not stay at the last value
    // it saw, which was false.
    m_defaults.removeObject("OpenPreviewLinksExternally");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return toggle->isChecked(); }));
    // A new pane reads the stored value.
    m_defaults.setValue("OpenPreviewLinksExternally", false);
    // Going to another pane and back builds the preview pane anew. The old toggle belongs to the
    // pane that was left, so the switch is looked up again, and no wait is needed because the new
    // one reads the store as it is built.
    window.select(SettingsPane::about);
    window.select(SettingsPane::preview);
    EXPECT_FALSE(window.findChild<SwitchToggle *>("openLinksExternallySwitch")->isChecked());
}

TEST_F(SettingsPanesTest, ThemeSectionComesLastFromItsFactory) {
    SettingsWindow &window = make(SettingsPane::preview);
    // With no factory set, the pane still has the section's holder, but it is empty.
    QWidget *empty = window.paneView()->findChild<QWidget *>("themeSection");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->children().isEmpty());
    // The factory returns a label without a parent, and the pane that asked for it takes it in.
    // Setting the factory does not touch the pane already open.
    PreviewSettingsView::setThemeSectionFactory([] {
        auto *section = new QLabel("Preview Theme");
        section->setObjectName("pageThemeSection");
        return section;
    });
    // The detour by way of another pane has the preview pane built again, which is when the
    // factory is asked.
    window.select(SettingsPane::general);
    window.select(SettingsPane::preview);
    auto *section = window.paneView()->findChild<QLabel *>("pageThemeSection");
    ASSERT_TRUE(section);
    int lowest = 0;
    // geometry() is relative to the parent, so bottoms can be compared among direct children
    // alone; deeper widgets measure from another origin.
    for (QWidget *child : window.paneView()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        lowest = std::max(lowest, child->geometry().bottom());
    EXPECT_EQ(section->geometry().bottom(), lowest);
}

TEST_F(SettingsPanesTest, TroubleshootAsksTheWelcomeWindowForItsHelp) {
    SettingsWindow &window = make(SettingsPane::general);
    // The click runs straight through: the pane asks for "welcome", the callback builds that
    // window, and the window turns to its help page. Nothing has to be waited for.
    window.findChild<SettingsButton *>("troubleshootQuickLookButton")->click();
    EXPECT_EQ(m_opened, QStringList({"welcome"}));
    ASSERT_TRUE(m_welcome);
    EXPECT_TRUE(m_welcome->showingHelp());
    EXPECT_EQ(m_welcome->windowTitle(), "Quick Look help");
    // The request is used up once the welcome window shows its help, so a later opening does not
    // land on help again.
    EXPECT_FALSE(CorvaneWelcomeNavigation::shared().helpRequested());
    EXPECT_TRUE(window.isVisible()) << "the settings window stays open";
}

TEST(AboutViewTest, VersionFeedbackAndRepositoryTexts) {
    // Only text counts as a version. A missing value and the number 14 both give a dash, so the
    // label never shows a converted number.
    EXPECT_EQ(AboutView::versionText(QVariant("1.4")), "Version 1.4");
    EXPECT_EQ(AboutView::versionText(QVariant()), "Version —");
    EXPECT_EQ(AboutView::versionText(QVariant(14)), "Version —") << "not text";
    struct Case {
        const char *address;
        const char *version;
        const char *url;
    };
    // The subject is percent-encoded as UTF-8, so the dash becomes %E2%80%94. An ampersand in the
    // version must become %26, or it would start another query item, while one in the address
    // belongs to the path and stays as it is. Without an address the subject is dropped as well.
    const Case cases[] = {
        {"support@example.org", "Version 1.4",
         "mailto:support@example.org?subject=Corvane%20Feedback%20%E2%80%94%20Version%201.4"},
        {"support@example.org", "Version —",
         "mailto:support@example.org?subject=Corvane%20Feedback%20%E2%80%94%20Version%20%E2%80%94"},
        {"a&b@example.org", "Version 1&2", "mailto:a&b@example.org?subject=Corvane%20Feedback%20%E2%80%94%20Version%201%262"},
        {"", "Version 1.4", "mailto:"},
    };
    // FullyEncoded keeps the escapes in the string; the default form would decode some of them and
    // could not be compared with the table.
    for (const Case &c : cases)
        EXPECT_EQ(AboutView::feedbackURL(c.address, c.version).toString(QUrl::FullyEncoded), c.url) << c.address;
    // The title is host and path without the scheme, and the host alone when there is no path.
    EXPECT_EQ(AboutView::repositoryLinkTitle(QUrl("https://example.org/corvane")), "example.org/corvane ↗");
    EXPECT_EQ(AboutView::repositoryLinkTitle(QUrl("https://example.org")), "example.org ↗");
}

TEST_F(SettingsPanesTest, AboutLinksOpenOutside) {
    SettingsWindow &window = make(SettingsPane::about);
    auto *repository = window.findChild<TextButton *>("repositoryLink");
    ASSERT_TRUE(repository);
    EXPECT_EQ(repository->text(), "example.org/corvane ↗");
    repository->click();
    window.findChild<SettingsButton *>("sendFeedbackButton")->click();
    // This has to be an ASSERT, since the lines below index both entries. They come in click
    // order: the repository first, then the feedback mail.
    ASSERT_EQ(m_opener->opened().size(), 2);
    EXPECT_EQ(m_opener->opened()[0], QUrl("https://example.org/corvane"));
    EXPECT_EQ(m_opener->opened()[1].scheme(), "mailto");
    // In a mailto URL the address is the path, not the host.
    EXPECT_EQ(m_opener->opened()[1].path(), "support@example.org");
    EXPECT_TRUE(m_opener->opened()[1].query().contains("Version"));
}

TEST_F(SettingsPanesTest, PressedButtonDimsOnlyItsFill) {
    // Pins the appearance so that the two colours read below and the painted button come from the
    // same palette.
    TestSupport::ForcedAppearance forced(Platform::PageAppearance::light);
    SettingsWindow &window = make(SettingsPane::general);
    auto *button = window.findChild<SettingsButton *>("troubleshootQuickLookButton");
    const QColor base = CorvaneAppearance::controlBackground();
    const QColor shell = CorvaneAppearance::color(Role::shell);
    // Close to the left edge at half height, where the fill shows clear of the caption and the
    // corners.
    const QPoint fillPoint(4, button->height() / 2);
    EXPECT_EQ(TestSupport::pixel(button->grab().toImage(), fillPoint), base);
    // setDown() changes the look without emitting pressed or clicked, so the button's action does
    // not run.
    button->setDown(true);
    const QColor pressed = TestSupport::pixel(button->grab().toImage(), fillPoint);
    button->setDown(false);
    // 70 % fill over the window's shell.
    const auto mix = [](int a, int b) { return qRound(0.7 * a + 0.3 * b); };
    EXPECT_NEAR(pressed.red(), mix(base.red(), shell.red()), 2);
    EXPECT_NEAR(pressed.blue(), mix(base.blue(), shell.blue()), 2);
}

} // namespace

namespace {

TEST(HotKeyStatusRowTest, StatusFromSwitchAndStoredValue) {
    struct Case {
        bool enabled;
        const char *stored;
        const char *text;
        // A function rather than a colour, because the table is built once, before the loop forces
        // an appearance; the colour has to be looked up under the one in force.
        std::function<QColor()> color;
    };
    const auto role = [](CorvaneAppearance::Role r) { return [r] { return CorvaneAppearance::color(r); }; };
    // A switch that is off wins over whatever is stored. When it is on, just the exact text
    // "unavailable" reads as Unavailable; "off" or the capitalised "Unavailable" falls through to
    // Registered.
    const Case cases[] = {
        {false, "registered", "Off", role(Role::muted)},
        {false, "unavailable", "Off", role(Role::muted)},
        {true, "unavailable", "Unavailable", &HotKeyStatusRow::systemRed},
        {true, "registered", "Registered", role(Role::status)},
        {true, "off", "Registered", role(Role::status)},
        {true, "", "Registered", role(Role::status)},
        {true, "Unavailable", "Registered", role(Role::status)},
    };
    for (const auto appearance : {Platform::PageAppearance::light, Platform::PageAppearance::dark}) {
        TestSupport::ForcedAppearance forced(appearance);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.stored) + (c.enabled ? " on" : " off"));
            HotKeyStatusRow row;
            row.setStatus(HotKeyStatusRow::statusFor(c.enabled, c.stored));
            TestSupport::showOffscreen(row, QSize(200, 20));
            const QImage image = TestSupport::grab(row, QString(c.text) + TestSupport::appearanceName(appearance));
            EXPECT_EQ(row.text(), c.text);
            // The row is 20 high, so y = 10 passes through the middle of the dot at its left end.
            EXPECT_EQ(TestSupport::pixel(image, QPoint(4, 10)), c.color()) << "the dot";
            // Counting starts at x = 17, to the right of the dot, so the dot cannot pass for text.
            // Glyph edges are blended with the background, so one exact match is enough.
            int textPixels = 0;
            for (int x = 17; x < image.width(); ++x)
                for (int y = 0; y < image.height(); ++y)
                    textPixels += TestSupport::pixel(image, QPoint(x, y)) == c.color();
            EXPECT_GT(textPixels, 0) << "the label in the same colour";
        }
    }
    // One forced appearance is switched in place, which shows that systemRed() is worked out at
    // each call and not kept from the first.
    TestSupport::ForcedAppearance light(Platform::PageAppearance::light);
    EXPECT_EQ(HotKeyStatusRow::systemRed().name(), "#ff3b30");
    light.set(Platform::PageAppearance::dark);
    EXPECT_EQ(HotKeyStatusRow::systemRed().name(), "#ff453a");
}

} // namespace

#include "appearance/SpacedText.h"
#include "settings/HotKeyStatusRow.h"
#include "settings/ScratchpadSettingsView.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

namespace {

// The finders search the window at each call, so they need make(SettingsPane::scratchpad) to have
// run.
class ScratchpadPaneTest : public SettingsPanesTest {
protected:
    SwitchToggle *toggle() { return m_window->findChild<SwitchToggle *>("scratchpadShortcutSwitch"); }
    QComboBox *picker() { return m_window->findChild<QComboBox *>("scratchpadShortcutPicker"); }
    QString status() { return m_window->findChild<HotKeyStatusRow *>("hotKeyStatusRow")->text(); }
    // Picks an entry as the user does, through the popup's keyboard.
    void choose(int index) {
        picker()->setFocus();
        // Each key press moves one entry, so a distant choice passes through those between, and
        // each may be stored on the way. The index must be an existing entry and the picker
        // enabled, or the loop has no end.
        while (picker()->currentIndex() < index)
            QTest::keyClick(picker(), Qt::Key_Down);
        while (picker()->currentIndex() > index)
            QTest::keyClick(picker(), Qt::Key_Up);
    }
};

TEST_F(ScratchpadPaneTest, EntriesInTheDesktopsNotation) {
    SettingsWindow &window = make(SettingsPane::scratchpad);
    QStringList texts, data;
    for (int i = 0; i < picker()->count(); ++i) {
        texts.append(picker()->itemText(i));
        data.append(picker()->itemData(i).toString());
    }
    EXPECT_EQ(texts, QStringList({"Ctrl+Shift+M", "Ctrl+Alt+M", "Meta+Alt+M"}));
    // The stored names keep their own terms whatever the label says: command is shown as Ctrl,
    // control as Meta and option as Alt.
    EXPECT_EQ(data, QStringList({"commandShiftM", "commandOptionM", "controlOptionM"}));
    EXPECT_EQ(window.paneView()->findChild<SpacedText *>("availableShortcuts")->text(),
              "AVAILABLE:  Ctrl+Shift+M    Ctrl+Alt+M    Meta+Alt+M");
    EXPECT_EQ(ScratchpadSettingsView::availableLine(), "AVAILABLE:  Ctrl+Shift+M    Ctrl+Alt+M    Meta+Alt+M");
}

TEST_F(ScratchpadPaneTest, SwitchAndPickerWriteTheirKeysOnlyWhenTheUserActs) {
    // The spy starts before the window exists, so a write made while the pane is being built would
    // be counted as well.
    QSignalSpy writes(&m_defaults, &Platform::UserDefaults::changed);
    make(SettingsPane::scratchpad);
    EXPECT_TRUE(toggle()->isChecked()) << "on when nothing is stored";
    EXPECT_EQ(picker()->currentData().toString(), "commandShiftM");
    EXPECT_EQ(status(), "Registered");
    EXPECT_EQ(writes.count(), 0) << "showing writes nothing";

    // From entry 0 to entry 1 is a single key press, and so a single write.
    choose(1);
    EXPECT_EQ(m_defaults.stringForKey("ScratchpadHotKey"), "commandOptionM");
    toggle()->click();
    EXPECT_EQ(m_defaults.objectForKey("ScratchpadHotKeyEnabled"), QVariant(false));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return status() == "Off"; }));
    EXPECT_FALSE(picker()->isEnabled());
    EXPECT_EQ(picker()->currentData().toString(), "commandOptionM") << "disabled, still the stored choice";
    // Lets queued work run first, so that a late write would still be counted below.
    QCoreApplication::processEvents();
    // The first argument of the signal is the key. The pane reads the registration status but must
    // not write it; the two writes expected are the choice and the switch.
    for (const QList<QVariant> &write : std::as_const(writes))
        EXPECT_NE(write.constFirst().toString(), "ScratchpadHotKeyRegistrationStatus");
    EXPECT_EQ(writes.count(), 2);
}

TEST_F(ScratchpadPaneTest, FollowsWhatOthersStore) {
    m_defaults.setValue("ScratchpadHotKey", "hyperM");
    make(SettingsPane::scratchpad);
    EXPECT_EQ(picker()->currentData().toString(), "commandShiftM") << "an unknown value shows the default";
    EXPECT_EQ(m_defaults.stringForKey("ScratchpadHotKey"), "hyperM") << "and is not written back";
    struct Step {
        const char *key;
        QVariant value;
        const char *status;
        const char *picked;
    };
    // The steps build on each other, as earlier values stay stored. The second one changes the
    // shortcut alone, so its status is still Unavailable from the first.
    const Step steps[] = {
        {"ScratchpadHotKeyRegistrationStatus", "unavailable", "Unavailable", "commandShiftM"},
        {"ScratchpadHotKey", "controlOptionM", "Unavailable", "controlOptionM"},
        {"ScratchpadHotKeyRegistrationStatus", "registered", "Registered", "controlOptionM"},
        {"ScratchpadHotKeyRegistrationStatus", "off", "Registered", "controlOptionM"},
        {"ScratchpadHotKeyEnabled", false, "Off", "controlOptionM"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.key) + " " + step.value.toString().toStdString());
        m_defaults.setValue(step.key, step.value);
        // Status and picker are awaited together, since a write to one key must leave the other
        // control showing what it did.
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return status() == step.status && picker()->currentData().toString() == step.picked; }));
    }
    EXPECT_FALSE(toggle()->isChecked());
}

} // namespace
