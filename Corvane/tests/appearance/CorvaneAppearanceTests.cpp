/*
 * Checks how the light or dark appearance is decided and how colours follow it, then how
 * SpacedText measures its lines and names itself to assistive software. An override comes first;
 * with no override, portal or environment variable, the Window colour of the application palette
 * decides. The fixture clears those other sources and sets a light palette, so its tests begin in
 * light. They then change the palette or the override, let events run, and compare colours,
 * grabbed pixels or signal counts.
 */
#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "app/SystemAppearance.h"
#include "appearance/CorvaneAppearance.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>

namespace {

using Appearance = Platform::PageAppearance;
using Role = CorvaneAppearance::Role;

struct RoleCase {
    Role role;
    // Written as QColor::name() gives them, with lower-case digits, because they are compared as
    // text.
    const char *dark;
    const char *light;
};

// Rows stand in the enum's order: a row's index must equal its role's number, so a new role needs
// its row at the same place.
const RoleCase roleCases[] = {
    {Role::shell, "#202536", "#f3efe7"},      {Role::rail, "#1b2030", "#eae5da"},
    {Role::paper, "#272e42", "#fcfaf5"},      {Role::ink, "#f3efe7", "#20283d"},
    {Role::muted, "#b9c1d3", "#525d70"},      {Role::line, "#455067", "#d5cfbf"},
    {Role::blue, "#afbaff", "#354bd1"},       {Role::soft, "#293767", "#ebedfb"},
    {Role::accentText, "#182541", "#ffffff"}, {Role::status, "#a5dbbc", "#236045"},
    {Role::pdfCanvas, "#22293b", "#e8e5df"},
};

// A widget that fills itself with one role, looked up at paint time.
class RoleSwatch : public QWidget {
public:
    // Asks for a repaint on each change. The colour isn't kept: paintEvent looks it up again
    // without naming an appearance, and so gets the current one.
    explicit RoleSwatch(Role role) : m_role(role) { CorvaneAppearance::repaintOnChange(this); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), CorvaneAppearance::color(m_role));
    }

private:
    Role m_role;
};

// Copies the application's palette and changes only the Window colour, which is enough to steer
// the decision: grey 0x30 reads as dark and 0xEF as light.
QPalette paletteWithWindow(const QColor &window) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, window);
    return palette;
}

// Every test starts from the undecided state: no override, no portal, a light palette.
class CorvaneAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedPalette = QApplication::palette();
        m_savedEnvironment = qgetenv("CORVANE_APPEARANCE");
        qunsetenv("CORVANE_APPEARANCE");
        Platform::SystemAppearance::shared().setPortalBus(std::nullopt);
        Platform::SystemAppearance::shared().setOverride(std::nullopt);
        QApplication::setPalette(paletteWithWindow(QColor(0xEF, 0xEF, 0xEF)));
        // Lets changes caused by this set-up be delivered now, before a test attaches its spy.
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        Platform::SystemAppearance::shared().setOverride(std::nullopt);
        QApplication::setPalette(m_savedPalette);
        if (!m_savedEnvironment.isNull())
            qputenv("CORVANE_APPEARANCE", m_savedEnvironment);
        QCoreApplication::processEvents();
    }

    QPalette m_savedPalette;
    QByteArray m_savedEnvironment;
};

TEST_F(CorvaneAppearanceTest, EveryRoleHasItsValueInBothAppearances) {
    ASSERT_EQ(std::size(roleCases), std::size_t(CorvaneAppearance::roleCount));
    for (std::size_t i = 0; i < std::size(roleCases); ++i) {
        const RoleCase &c = roleCases[i];
        SCOPED_TRACE(QMetaEnum::fromType<Role>().valueToKey(int(c.role)));
        EXPECT_EQ(int(c.role), int(i)) << "roles keep their order";
        EXPECT_EQ(CorvaneAppearance::color(c.role, Appearance::dark).name(), QLatin1String(c.dark));
        EXPECT_EQ(CorvaneAppearance::color(c.role, Appearance::light).name(), QLatin1String(c.light));
        EXPECT_EQ(CorvaneAppearance::color(c.role, Appearance::dark).alpha(), 255);
        // Given no appearance, color() uses the current one, so the same values are checked again
        // under each forced appearance.
        TestSupport::ForcedAppearance forced(Appearance::dark);
        EXPECT_EQ(CorvaneAppearance::color(c.role).name(), QLatin1String(c.dark));
        forced.set(Appearance::light);
        EXPECT_EQ(CorvaneAppearance::color(c.role).name(), QLatin1String(c.light));
    }
}

TEST_F(CorvaneAppearanceTest, DynamicColorSplitsTheValueIntoSrgbBytes) {
    // The second argument is the dark value and the third the light one. 0x0180FF must split into
    // 1, 128 and 255; the three bytes differ, so a swapped order would show.
    const QColor dark = CorvaneAppearance::dynamicColor(Appearance::dark, 0x0180FF, 0xFFFFFF);
    EXPECT_EQ(dark.spec(), QColor::Rgb);
    EXPECT_EQ(dark.red(), 0x01);
    EXPECT_EQ(dark.green(), 0x80);
    EXPECT_EQ(dark.blue(), 0xFF);
    EXPECT_EQ(CorvaneAppearance::dynamicColor(Appearance::light, 0x0180FF, 0x102030).name(), "#102030");
}

TEST_F(CorvaneAppearanceTest, PaintedRoleFollowsThePaletteTurningDarkAndBack) {
    QSignalSpy spy(&CorvaneAppearance::shared(), &CorvaneAppearance::changed);
    RoleSwatch swatch(Role::shell);
    TestSupport::showOffscreen(swatch, QSize(40, 30));
    EXPECT_EQ(TestSupport::pixel(TestSupport::grab(swatch, "light"), QPoint(20, 15)).name(), "#f3efe7");

    QApplication::setPalette(paletteWithWindow(QColor(0x30, 0x30, 0x30)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return spy.count() == 1; }));
    EXPECT_EQ(TestSupport::pixel(TestSupport::grab(swatch, "dark"), QPoint(20, 15)).name(), "#202536");

    // Another dark palette is no change of appearance.
    QApplication::setPalette(paletteWithWindow(QColor(0x20, 0x20, 0x20)));
    QCoreApplication::processEvents();
    // Still 1, because the signal tells of a change between light and dark, and going from 0x30 to
    // 0x20 stays dark.
    EXPECT_EQ(spy.count(), 1);

    QApplication::setPalette(paletteWithWindow(QColor(0xFA, 0xFA, 0xFA)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return spy.count() == 2; }));
    EXPECT_EQ(TestSupport::pixel(TestSupport::grab(swatch, "light-again"), QPoint(20, 15)).name(), "#f3efe7");
}

TEST_F(CorvaneAppearanceTest, OverrideWinsOverThePaletteAndSignalsOncePerChange) {
    QSignalSpy spy(&CorvaneAppearance::shared(), &CorvaneAppearance::changed);
    struct Step {
        std::optional<Appearance> override;
        QColor window;
        Appearance expected;
        int signalCount;
    };
    // Signal counts run on from row to row. Starting in light, the dark override gives 1; the
    // palette going dark under it changes nothing; the light override gives 2; removing it lets
    // the dark palette decide, 3; the light palette gives 4. A row changes either the override or
    // the palette, not both, so at most one signal is due.
    const Step steps[] = {
        {Appearance::dark, QColor(0xEF, 0xEF, 0xEF), Appearance::dark, 1},
        {Appearance::dark, QColor(0x10, 0x10, 0x10), Appearance::dark, 1},
        {Appearance::light, QColor(0x10, 0x10, 0x10), Appearance::light, 2},
        {std::nullopt, QColor(0x10, 0x10, 0x10), Appearance::dark, 3},
        {std::nullopt, QColor(0xEF, 0xEF, 0xEF), Appearance::light, 4},
    };
    for (const Step &step : steps) {
        QApplication::setPalette(paletteWithWindow(step.window));
        Platform::SystemAppearance::shared().setOverride(step.override);
        QCoreApplication::processEvents();
        EXPECT_EQ(CorvaneAppearance::current(), step.expected);
        EXPECT_EQ(spy.count(), step.signalCount);
    }
}

TEST_F(CorvaneAppearanceTest, BoundBackgroundFollowsTheAppearance) {
    QWidget widget;
    CorvaneAppearance::bindBackground(&widget, Role::pdfCanvas);
    TestSupport::showOffscreen(widget, QSize(30, 30));
    EXPECT_EQ(TestSupport::pixel(TestSupport::grab(widget, "light"), QPoint(15, 15)).name(), "#e8e5df");
    TestSupport::ForcedAppearance forced(Appearance::dark);
    QCoreApplication::processEvents();
    EXPECT_EQ(TestSupport::pixel(TestSupport::grab(widget, "dark"), QPoint(15, 15)).name(), "#22293b");
    EXPECT_EQ(widget.palette().color(QPalette::Window).name(), "#22293b");
    EXPECT_NE(widget.palette().color(QPalette::Base).name(), "#22293b") << "children keep their base colour";
}

} // namespace

#include "appearance/SpacedText.h"

#include <QAccessible>

namespace {

TEST(SpacedTextTest, LinesStandTheExtraSpacingApartAndWrapAtTheWidth) {
    const QFont font = CorvaneAppearance::systemFont(15);
    const QFontMetricsF metrics(font);
    struct Case {
        const char *text;
        qreal extra;
        int width;
        int lines;
    };
    // A line count of 0 marks text whose number of lines depends on the font, so its height is
    // only compared and not computed.
    const Case cases[] = {
        {"one line", 0, 400, 1},
        {"two\nlines", 5, 400, 2},
        {"two\nlines", -4, 400, 2},
        {"a sentence long enough to wrap into more lines", 5, 120, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        SpacedText text(QString::fromUtf8(c.text), font, CorvaneAppearance::Role::ink, c.extra);
        const int height = text.heightForWidth(c.width);
        if (c.lines > 0) {
            // The extra spacing goes between lines and not after the last. If height and line
            // spacing were both 20, two lines would give 20 + (20 + 5) = 45 for an extra of 5, and
            // 36 for -4. The tolerance covers rounding to a whole pixel.
            const qreal expected = metrics.height() + (c.lines - 1) * (metrics.lineSpacing() + c.extra);
            EXPECT_NEAR(height, expected, 1.01);
        } else {
            EXPECT_GT(height, 2 * metrics.lineSpacing()) << "wrapped";
            // At 2000 pixels the sentence has room to stay on one line, so the greater height must
            // come from wrapping.
            EXPECT_GT(height, text.heightForWidth(2000));
        }
    }
    SpacedText label("Line one\nLine two", font, CorvaneAppearance::Role::muted);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&label);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::StaticText);
    // The line break becomes a space in the accessible name, so the words on either side of it
    // don't run together.
    EXPECT_EQ(face->text(QAccessible::Name), "Line one Line two");
}

} // namespace
