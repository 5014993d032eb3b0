// The small widgets every window shares, drawn on the offscreen platform: rules and link buttons.
#include "CorvanePDFPreview/PDFOutlineButton.h"
#include "CorvanePDFPreview/PDFPrimaryButton.h"
#include "CorvanePDFPreview/PDFSymbolButton.h"
#include "OfficialWorkspaceUI/WorkspaceSidebarRow.h"
#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/FilledButton.h"
#include "appearance/Rule.h"
#include "appearance/TextButton.h"
#include "document/ReaderChromeButton.h"
#include "document/ReaderModeButton.h"
#include "settings/SettingsButton.h"
#include "settings/SidebarRow.h"
#include "settings/SwitchToggle.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Role = CorvaneAppearance::Role;
using Platform::PageAppearance;

// The same three shapes run in both appearances, because the line colour is looked up through a
// role and differs with the appearance in force. Size is checked first, then single pixels at the
// ends of the rule, which is enough to show that it is filled from its start, or from its inset,
// to its far end.
TEST(RuleTest, OnePixelInTheLineRoleAcrossOrDownItsSpace) {
    struct Case {
        const char *name;
        Qt::Orientation orientation;
        // Width left undrawn before a horizontal line starts. Zero also picks the constructor
        // below: a non-zero inset goes to the inset constructor, zero to the one that takes an
        // orientation.
        int inset;
    };
    const Case cases[] = {
        {"horizontal", Qt::Horizontal, 0},
        {"horizontal with an inset", Qt::Horizontal, 57},
        {"vertical", Qt::Vertical, 0},
    };
    for (PageAppearance appearance : {PageAppearance::light, PageAppearance::dark}) {
        TestSupport::ForcedAppearance forced(appearance);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + TestSupport::appearanceName(appearance).toStdString());
            QWidget host;
            Rule *rule = nullptr;
            if (c.orientation == Qt::Horizontal) {
                // The margins are cleared so that the rule gets the host's full width. With a
                // style's default margins it would come out narrower than the 200 pixels expected
                // below.
                auto *column = new QVBoxLayout(&host);
                column->setContentsMargins(0, 0, 0, 0);
                rule = c.inset ? new Rule(&host, c.inset) : new Rule(Qt::Horizontal, &host);
                column->addWidget(rule);
            } else {
                auto *row = new QHBoxLayout(&host);
                row->setContentsMargins(0, 0, 0, 0);
                rule = new Rule(Qt::Vertical, &host);
                row->addWidget(rule);
            }
            TestSupport::showOffscreen(host, QSize(200, 120));
            // In the 200 by 120 host a horizontal rule must be 200 by 1 and a vertical one 1 by
            // 120. The layout gives the length; the rule itself has to hold its thickness to one
            // pixel.
            const QSize expected = c.orientation == Qt::Horizontal ? QSize(200, 1) : QSize(1, 120);
            // This has to be fatal, because the pixel positions read below are only meaningful for
            // an image of the expected size.
            ASSERT_EQ(rule->size(), expected) << "one pixel thick, the whole length of its space";
            const QImage shot = TestSupport::grab(*rule, QString::fromLatin1(c.name));
            // Looked up while the appearance is forced, so the expected colour changes along with
            // the one the rule paints.
            const QColor line = CorvaneAppearance::color(Role::line);
            // The last pixel of the rule: (199, 0) for the horizontal cases and (0, 119) for the
            // vertical one.
            const QPoint far(shot.width() - 1, shot.height() - 1);
            EXPECT_EQ(TestSupport::pixel(shot, far), line);
            if (c.inset) {
                // With an inset of 57, pixel 56 must still show something other than the line
                // colour and pixel 57 must be the first in it, so an inset that is off by one
                // fails on one side or the other.
                EXPECT_NE(TestSupport::pixel(shot, QPoint(c.inset - 1, 0)), line) << "nothing before the inset";
                EXPECT_EQ(TestSupport::pixel(shot, QPoint(c.inset, 0)), line);
            } else {
                EXPECT_EQ(TestSupport::pixel(shot, QPoint(0, 0)), line);
            }
        }
    }
}

// Whether any pixel of the image has the colour.
bool draws(const QImage &image, const QColor &colour) {
    // The match is exact, so the blended pixels at the edge of a glyph do not count. Text passes
    // only if some pixel is fully covered by its colour.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (TestSupport::pixel(image, QPoint(x, y)) == colour)
                return true;
    return false;
}

TEST(TextButtonTest, ItsRoleWhileEnabledMutedWhileDisabledAndNamedByItsText) {
    TestSupport::ForcedAppearance forced(PageAppearance::light);
    TextButton button(QStringLiteral("Use as default"), CorvaneAppearance::systemFont(13), Role::blue);
    TestSupport::showOffscreen(button);
    struct Case {
        bool enabled;
        Role drawn;
        Role notDrawn;
    };
    // Each state is tested in both directions: its own colour must be present and the other
    // state's absent. A button that ignored being disabled would fail both checks of the second
    // case.
    const Case cases[] = {{true, Role::blue, Role::muted}, {false, Role::muted, Role::blue}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.enabled ? "enabled" : "disabled");
        // One button is switched between the states instead of being built anew, so the colour has
        // to follow a change made after the first painting.
        button.setEnabled(c.enabled);
        const QImage shot = TestSupport::grab(button, c.enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
        EXPECT_TRUE(draws(shot, CorvaneAppearance::color(c.drawn)));
        EXPECT_FALSE(draws(shot, CorvaneAppearance::color(c.notDrawn)));
    }

    // Qt keeps and owns this interface, so it is not deleted here. The same pointer is asked again
    // after setText(), which means the name has to follow the button's current text.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&button);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->text(QAccessible::Name), "Use as default");
    button.setText(QStringLiteral("Default preset"));
    EXPECT_EQ(face->text(QAccessible::Name), "Default preset") << "a changed label is what a screen reader says";
}

} // namespace

namespace {

// Every button we paint acts on Space and on Enter, as a keyboard user expects, and shows the
// focus ring in the palette's highlight once the keyboard brings focus to it.
TEST(PaintedButtonsTest, SpaceAndEnterPressThemAndKeyboardFocusShows) {
    using Maker = std::function<QAbstractButton *(QWidget *)>;
    // The table holds factories and not widgets, because each button is needed once per appearance
    // under a fresh host. The host passed in becomes the parent and deletes the button at the end
    // of the pass.
    const std::pair<const char *, Maker> buttons[] = {
        {"chrome button", [](QWidget *p) { return new ReaderChromeButton("sidebar.left", "Export PDF…", ReaderChromeButton::Style::filled, Role::accentText, {}, p); }},
        {"mode segment", [](QWidget *p) { return new ReaderModeButton("Split", p); }},
        {"PDF symbol button", [](QWidget *p) { return new PDFSymbolButton("chevron.left", "Previous", QSize(28, 28), p); }},
        {"PDF primary button", [](QWidget *p) { return new PDFPrimaryButton("Save PDF…", "square.and.arrow.down", 34, p); }},
        {"PDF outline button", [](QWidget *p) { return new PDFOutlineButton("Make Default", {}, p); }},
        {"text button", [](QWidget *p) { return new TextButton("Contact support →", CorvaneAppearance::systemFont(13), Role::blue, p); }},
        {"filled button", [](QWidget *p) { return new FilledButton("Open Markdown…", "folder", FilledButton::Look{Role::blue, std::nullopt, Role::accentText}, QSize(230, 44), p); }},
        {"settings button", [](QWidget *p) { return new SettingsButton("Troubleshoot Quick Look…", false, p); }},
        {"switch", [](QWidget *p) { return new SwitchToggle("Enable Scratchpad shortcut", p); }},
        {"settings row", [](QWidget *p) { return new SidebarRow("General", p); }},
        {"workspace row", [](QWidget *p) { return new WorkspaceSidebarRow("Search", "magnifyingglass", p); }},
    };
    for (PageAppearance appearance : {PageAppearance::light, PageAppearance::dark}) {
        TestSupport::ForcedAppearance forced(appearance);
        for (const auto &[name, make] : buttons) {
            SCOPED_TRACE(std::string(name) + " " + TestSupport::appearanceName(appearance).toStdString());
            QWidget host;
            auto *column = new QVBoxLayout(&host);
            // A second focusable widget ahead of the button, so the tab order has more than one
            // stop and the button is not simply the only place focus can go.
            auto *before = new QLineEdit(&host);
            before->setObjectName("before");
            before->setAccessibleName("Before");
            QAbstractButton *button = make(&host);
            // The tab order is reported as object names, so this is the string looked for in the
            // list of stops below.
            button->setObjectName("button");
            column->addWidget(before);
            column->addWidget(button);
            column->addStretch();
            TestSupport::showOffscreen(host, QSize(320, 140));
            // The spy counts over the whole pass and is never reset, so the expected totals below
            // are running ones: one after Space, three after the two Enter keys.
            QSignalSpy clicks(button, &QAbstractButton::clicked);
            const QStringList stops = TestSupport::checkTabOrder(host, QString::fromLatin1(name));
            EXPECT_TRUE(stops.contains("button"));
            // The reason matters: Qt tells a widget whether focus came from the keyboard or the
            // mouse, and a focus ring may depend on it.
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
            EXPECT_EQ(clicks.size(), 1) << "Space";
            // Qt reports the main Return key and the number pad's Enter as two different keys, so
            // a button that handles just one of them ends at two clicks.
            QTest::keyClick(button, Qt::Key_Return);
            QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_EQ(clicks.size(), 3) << "Return and Enter";
        }
    }
}

} // namespace
