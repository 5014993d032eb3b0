// The small widgets every window shares, drawn on the offscreen platform: rules and link buttons.
#include "CorvaneAppearance.h"
#include "Rule.h"
#include "TextButton.h"
#include "TestSupport.h"
#include "WidgetTestSupport.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

using Role = CorvaneAppearance::Role;
using Platform::PageAppearance;

TEST(RuleTest, OnePixelInTheLineRoleAcrossOrDownItsSpace) {
    struct Case {
        const char *name;
        Qt::Orientation orientation;
        int inset;
    };
    const Case cases[] = {
        {"horizontal", Qt::Horizontal, 0},
        {"horizontal with an inset", Qt::Horizontal, 57},
        {"vertical", Qt::Vertical, 0},
    };
    for (PageAppearance appearance : {PageAppearance::light, PageAppearance::dark}) {
        // Forced before the widgets are built and held for all three cases; the colour lookup
        // further down must see the same appearance.
        TestSupport::ForcedAppearance forced(appearance);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + TestSupport::appearanceName(appearance).toStdString());
            QWidget host;
            Rule *rule = nullptr;
            if (c.orientation == Qt::Horizontal) {
                auto *column = new QVBoxLayout(&host);
                // Default margins would shorten the rule, which is expected to span the full 200
                // or 120 pixels.
                column->setContentsMargins(0, 0, 0, 0);
                // The inset constructor takes no orientation and makes a horizontal rule.
                rule = c.inset ? new Rule(&host, c.inset) : new Rule(Qt::Horizontal, &host);
                column->addWidget(rule);
            } else {
                auto *row = new QHBoxLayout(&host);
                row->setContentsMargins(0, 0, 0, 0);
                rule = new Rule(Qt::Vertical, &host);
                row->addWidget(rule);
            }
            TestSupport::showOffscreen(host, QSize(200, 120));
            const QSize expected = c.orientation == Qt::Horizontal ? QSize(200, 1) : QSize(1, 120);
            ASSERT_EQ(rule->size(), expected) << "one pixel thick, the whole length of its space";
            const QImage shot = TestSupport::grab(*rule, QString::fromLatin1(c.name));
            const QColor line = CorvaneAppearance::color(Role::line);
            // The last pixel: (199, 0) in a horizontal rule of 200 by 1, and (0, 119) in a
            // vertical one of 1 by 120. Checking it along with the start of the line shows that
            // the line runs to the end.
            const QPoint far(shot.width() - 1, shot.height() - 1);
            EXPECT_EQ(TestSupport::pixel(shot, far), line);
            if (c.inset) {
                // With an inset of 57, pixel 56 still shows the background and pixel 57 is the
                // first of the line.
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
    // Compares exactly, so blended pixels at the edge of a letter do not count; one fully covered
    // pixel is enough.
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
    // Each state also names a colour that must be absent, so text that keeps the colour of the
    // other state fails.
    const Case cases[] = {{true, Role::blue, Role::muted}, {false, Role::muted, Role::blue}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.enabled ? "enabled" : "disabled");
        // The same button goes through both states, so it has to draw itself anew when its enabled
        // state changes.
        button.setEnabled(c.enabled);
        const QImage shot = TestSupport::grab(button, c.enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
        EXPECT_TRUE(draws(shot, CorvaneAppearance::color(c.drawn)));
        EXPECT_FALSE(draws(shot, CorvaneAppearance::color(c.notDrawn)));
    }

    // Fetched once and kept, so the second name check shows that the interface reads the current
    // text and not a copy taken at the start.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&button);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->text(QAccessible::Name), "Use as default");
    button.setText(QStringLiteral("Default preset"));
    EXPECT_EQ(face->text(QAccessible::Name), "Default preset") << "a changed label is what a screen reader says";
}

} // namespace
