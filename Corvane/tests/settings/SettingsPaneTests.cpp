#include "AboutView.h"
#include "CorvaneAppearance.h"
#include "CorvaneWelcomeNavigation.h"
#include "FakeExternalUrlOpener.h"
#include "PreviewSettingsView.h"
#include "SettingsButton.h"
#include "SettingsWindow.h"
#include "SwitchToggle.h"
#include "TestSupport.h"
#include "TextButton.h"
#include "UserDefaults.h"
#include "WelcomeWindow.h"
#include "WidgetTestSupport.h"

#include <QLabel>

namespace {

using Role = CorvaneAppearance::Role;

class SettingsPanesTest : public ::testing::Test {
protected:
    void SetUp() override { CorvaneWelcomeNavigation::shared().setHelpRequested(false); }
    void TearDown() override {
        if (m_window)
            delete m_window.data();
        if (m_welcome)
            delete m_welcome.data();
        PreviewSettingsView::setThemeSectionFactory({});
        CorvaneWelcomeNavigation::shared().setHelpRequested(false);
    }
    SettingsWindow &make(SettingsPane pane) {
        m_window = new SettingsWindow(SettingsServices{&m_defaults, m_opener, [this](const QString &id) {
            m_opened.append(id);
            if (id == "welcome" && !m_welcome)
                m_welcome = new WelcomeWindow(CorvaneWelcomeNavigation::shared());
        }});
        m_window->select(pane);
        TestSupport::showOffscreen(*m_window);
        return *m_window;
    }

    TestSupport::ScratchDir m_dir;
    Platform::UserDefaults m_defaults{m_dir.filePath("defaults.json")};
    std::shared_ptr<Platform::FakeExternalUrlOpener> m_opener = std::make_shared<Platform::FakeExternalUrlOpener>();
    QPointer<SettingsWindow> m_window;
    QPointer<WelcomeWindow> m_welcome;
    QStringList m_opened;
};

TEST_F(SettingsPanesTest, LinksSwitchWritesItsKeyAndFollowsOtherWriters) {
    SettingsWindow &window = make(SettingsPane::preview);
    auto *toggle = window.findChild<SwitchToggle *>("openLinksExternallySwitch");
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isChecked()) << "true when nothing is stored";
    EXPECT_FALSE(m_defaults.objectForKey("OpenPreviewLinksExternally").isValid()) << "showing writes nothing";
    toggle->click();
    EXPECT_EQ(m_defaults.objectForKey("OpenPreviewLinksExternally"), QVariant(false));
    toggle->click();
    EXPECT_EQ(m_defaults.objectForKey("OpenPreviewLinksExternally"), QVariant(true));
    // A write elsewhere (another window, the tray) shows in the open pane.
    m_defaults.setValue("OpenPreviewLinksExternally", false);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !toggle->isChecked(); }));
    m_defaults.removeObject("OpenPreviewLinksExternally");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return toggle->isChecked(); }));
    // A new pane reads the stored value.
    m_defaults.setValue("OpenPreviewLinksExternally", false);
    window.select(SettingsPane::about);
    window.select(SettingsPane::preview);
    EXPECT_FALSE(window.findChild<SwitchToggle *>("openLinksExternallySwitch")->isChecked());
}

TEST_F(SettingsPanesTest, ThemeSectionComesLastFromItsFactory) {
    SettingsWindow &window = make(SettingsPane::preview);
    QWidget *empty = window.paneView()->findChild<QWidget *>("themeSection");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->children().isEmpty());
    PreviewSettingsView::setThemeSectionFactory([] {
        auto *section = new QLabel("Preview Theme");
        section->setObjectName("pageThemeSection");
        return section;
    });
    window.select(SettingsPane::general);
    window.select(SettingsPane::preview);
    auto *section = window.paneView()->findChild<QLabel *>("pageThemeSection");
    ASSERT_TRUE(section);
    int lowest = 0;
    for (QWidget *child : window.paneView()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        lowest = std::max(lowest, child->geometry().bottom());
    EXPECT_EQ(section->geometry().bottom(), lowest);
}

TEST_F(SettingsPanesTest, TroubleshootAsksTheWelcomeWindowForItsHelp) {
    SettingsWindow &window = make(SettingsPane::general);
    window.findChild<SettingsButton *>("troubleshootQuickLookButton")->click();
    EXPECT_EQ(m_opened, QStringList({"welcome"}));
    ASSERT_TRUE(m_welcome);
    EXPECT_TRUE(m_welcome->showingHelp());
    EXPECT_EQ(m_welcome->windowTitle(), "Quick Look help");
    EXPECT_FALSE(CorvaneWelcomeNavigation::shared().helpRequested());
    EXPECT_TRUE(window.isVisible()) << "the settings window stays open";
}

TEST(AboutViewTest, VersionFeedbackAndRepositoryTexts) {
    EXPECT_EQ(AboutView::versionText(QVariant("1.4")), "Version 1.4");
    EXPECT_EQ(AboutView::versionText(QVariant()), "Version —");
    EXPECT_EQ(AboutView::versionText(QVariant(14)), "Version —") << "not text";
    struct Case {
        const char *address;
        const char *version;
        const char *url;
    };
    const Case cases[] = {
        {"support@example.org", "Version 1.4",
         "mailto:support@example.org?subject=Corvane%20Feedback%20%E2%80%94%20Version%201.4"},
        {"support@example.org", "Version —",
         "mailto:support@example.org?subject=Corvane%20Feedback%20%E2%80%94%20Version%20%E2%80%94"},
        {"a&b@example.org", "Version 1&2", "mailto:a&b@example.org?subject=Corvane%20Feedback%20%E2%80%94%20Version%201%262"},
        {"", "Version 1.4", "mailto:"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AboutView::feedbackURL(c.address, c.version).toString(QUrl::FullyEncoded), c.url) << c.address;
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
    ASSERT_EQ(m_opener->opened().size(), 2);
    EXPECT_EQ(m_opener->opened()[0], QUrl("https://example.org/corvane"));
    EXPECT_EQ(m_opener->opened()[1].scheme(), "mailto");
    EXPECT_EQ(m_opener->opened()[1].path(), "support@example.org");
    EXPECT_TRUE(m_opener->opened()[1].query().contains("Version"));
}

TEST_F(SettingsPanesTest, PressedButtonDimsOnlyItsFill) {
    TestSupport::ForcedAppearance forced(Platform::PageAppearance::light);
    SettingsWindow &window = make(SettingsPane::general);
    auto *button = window.findChild<SettingsButton *>("troubleshootQuickLookButton");
    const QColor base = CorvaneAppearance::controlBackground();
    const QColor shell = CorvaneAppearance::color(Role::shell);
    const QPoint fillPoint(4, button->height() / 2);
    EXPECT_EQ(TestSupport::pixel(button->grab().toImage(), fillPoint), base);
    button->setDown(true);
    const QColor pressed = TestSupport::pixel(button->grab().toImage(), fillPoint);
    button->setDown(false);
    // 70 % fill over the window's shell.
    const auto mix = [](int a, int b) { return qRound(0.7 * a + 0.3 * b); };
    EXPECT_NEAR(pressed.red(), mix(base.red(), shell.red()), 2);
    EXPECT_NEAR(pressed.blue(), mix(base.blue(), shell.blue()), 2);
}

} // namespace
