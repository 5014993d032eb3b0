/*
 * Tests the two drawn panels of the welcome window by reading single pixels and comparing them
 * with the colours of CorvaneAppearance roles. The demo panel is rendered straight to an image for
 * its colours, and placed in an offscreen host to see how it shrinks. The help panel is grabbed
 * inside a host too, because its height depends on its width. The probe coordinates repeat the
 * layout's own numbers, so moving a part of a drawing means moving its probes here as well.
 */
#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "appearance/CorvaneAppearance.h"
#include "welcome/DemoPanel.h"
#include "welcome/HelpPanel.h"

#include <QAccessible>

namespace {

using Appearance = Platform::PageAppearance;
using Role = CorvaneAppearance::Role;

// fromRgb drops the alpha of the pixel, so the result is an opaque colour that can be compared
// directly with a role's colour.
QColor at(const QImage &image, int x, int y) { return QColor::fromRgb(image.pixel(x, y)); }

TEST(DemoPanelTest, LayersAndColoursFollowTheCanvas) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(TestSupport::appearanceName(appearance).toStdString());
        const QImage image = DemoPanel::render(QSize(700, 628), appearance);
        TestSupport::saveShot(image, TestSupport::appearanceName(appearance));
        const auto color = [&](Role r) { return CorvaneAppearance::color(r, appearance); };
        struct Probe {
            const char *what;
            QPoint point;
            Role expected;
        };
        // Points are written as sums of layout offsets. The Finder window starts at (36, 117), so
        // the selected row is probed at x 236 and y 245. Its last column is 36 + 333 - 1 = 368,
        // while the Quick Look stroke is at 311, so the windows overlap between the two.
        const Probe probes[] = {
            {"backdrop", {20, 600}, Role::rail},
            {"finder title bar", {36 + 200, 117 + 40}, Role::rail},
            {"finder body", {36 + 100, 117 + 330}, Role::paper},
            {"selected row", {36 + 200, 117 + 48 + 18 + 12 + 9 + 1 + 10 + 30}, Role::blue},
            // The Quick Look window covers the Finder window's right edge, stroke included.
            {"overlap covers the finder stroke", {36 + 333 - 1, 300}, Role::paper},
            {"quick look stroke", {311, 300}, Role::line},
            {"quick look body right of the finder", {600, 500}, Role::paper},
            {"key cap", {173 + 8, 530 + 4}, Role::paper},
        };
        for (const Probe &p : probes)
            EXPECT_EQ(at(image, p.point.x(), p.point.y()), color(p.expected)) << p.what;
        // The three lights are probed at y 141 and at x 56, 71 and 86, a step of 15. Their colours
        // are the same in both appearances, so they are given here as numbers and not as roles.
        EXPECT_EQ(image.pixel(36 + 16 + 4, 117 + 24), QColor::fromRgbF(1.0f, 0.37f, 0.34f).toRgb().rgb()) << "red light";
        EXPECT_EQ(image.pixel(36 + 16 + 15 + 4, 117 + 24), QColor::fromRgbF(1.0f, 0.74f, 0.18f).toRgb().rgb()) << "yellow light";
        EXPECT_EQ(image.pixel(36 + 16 + 30 + 4, 117 + 24), QColor::fromRgbF(0.16f, 0.78f, 0.25f).toRgb().rgb()) << "green light";
    }
}

TEST(DemoPanelTest, ScalesDownFromTheTopLeftAndKeepsItsHeight) {
    struct Case {
        int width;
        qreal scale;
    };
    // The scale is the width divided by 700, but at most 1: 350 gives 0.5 and 140 gives 0.2, while
    // 1000 stays at 1.
    for (const Case &c : {Case{350, 0.5}, Case{700, 1}, Case{1000, 1}, Case{140, 0.2}})
        EXPECT_DOUBLE_EQ(DemoPanel::scaleFor(c.width), c.scale) << c.width;

    TestSupport::ForcedAppearance forced(Appearance::light);
    QWidget host;
    CorvaneAppearance::bindBackground(&host, Role::shell);
    auto *panel = new DemoPanel(&host);
    panel->setGeometry(0, 0, 350, 628);
    TestSupport::showOffscreen(host, QSize(350, 628));
    EXPECT_EQ(panel->height(), 628);
    const QImage image = TestSupport::grab(*panel, "half");
    // At half size the 628 high drawing ends at 314, so y 300 is still backdrop and y 320 already
    // shows the host behind the panel.
    EXPECT_EQ(at(image, 10, 300), CorvaneAppearance::color(Role::rail)) << "inside the half-size drawing";
    EXPECT_EQ(at(image, 10, 320), CorvaneAppearance::color(Role::shell)) << "below it the space stays empty";
    // The overlap point (368, 300) of the full-size drawing lands at (184, 150) here, which shows
    // that positions scale from the top left corner.
    EXPECT_EQ(at(image, (36 + 333 - 1) / 2, 150), CorvaneAppearance::color(Role::paper));
}

TEST(DemoPanelTest, OneAccessibleElementWithItsLabel) {
    DemoPanel panel;
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->text(QAccessible::Name), "Illustration of Release notes selected in Finder and its Quick Look preview");
    EXPECT_EQ(face->childCount(), 0);
}

TEST(HelpPanelTest, StepsRulesAndKeyCap) {
    EXPECT_EQ(HelpPanel::firstStepDetail("Release notes.md"), "Choose Release notes.md and press Space.");
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        TestSupport::ForcedAppearance forced(appearance);
        QWidget host;
        CorvaneAppearance::bindBackground(&host, Role::shell);
        auto *panel = new HelpPanel("Release notes.md", &host);
        panel->setGeometry(0, 0, 700, 700);
        TestSupport::showOffscreen(host, QSize(700, 700));
        // The wrapped texts decide the height, so the panel is resized to what it needs at 700
        // wide, with 582 as the least; events are then processed so the steps are laid out before
        // the grab.
        panel->resize(700, std::max(582, panel->heightForWidth(700)));
        QCoreApplication::processEvents();
        EXPECT_GE(panel->height(), 582);
        const QImage image = TestSupport::grab(*panel, TestSupport::appearanceName(appearance));
        EXPECT_EQ(at(image, 20, 20), CorvaneAppearance::color(Role::paper));
        // The key cap is drawn only in the first step, 28 after its texts.
        QWidget *first = panel->findChild<QWidget *>("helpStep01");
        QWidget *second = panel->findChild<QWidget *>("helpStep02");
        ASSERT_TRUE(first && second);
        const QImage firstRow = first->grab().toImage();
        const QImage secondRow = second->grab().toImage();
        int softInFirst = 0, softInSecond = 0;
        // Counts the soft-coloured pixels along row 17 of both steps. A cap gives a run of more
        // than 60, and the step without one must give none at all.
        for (int x = 0; x < firstRow.width(); ++x) {
            softInFirst += at(firstRow, x, 17) == CorvaneAppearance::color(Role::soft);
            softInSecond += at(secondRow, x, 17) == CorvaneAppearance::color(Role::soft);
        }
        EXPECT_GT(softInFirst, 60);
        EXPECT_EQ(softInSecond, 0);
        // The rules between steps start under the titles (57 in), the first runs the full width.
        const int betweenY = second->y() - 25 - 1;
        EXPECT_EQ(at(image, 40 + 57 + 2, betweenY), CorvaneAppearance::color(Role::line));
        EXPECT_EQ(at(image, 40 + 10, betweenY), CorvaneAppearance::color(Role::paper));
    }
}

} // namespace
