/*
 * Checks that symbol names resolve to built-in icons and that these are painted in the colour
 * asked for. The tests draw onto transparent images and read single pixels back: alpha tells
 * whether a spot was covered, the colour whether the tint was applied. One helper draws a single
 * icon and another counts covered pixels. The last test goes through QIcon instead, where the
 * colour comes from a palette role and has to follow the appearance.
 */
#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/SystemImage.h"

#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

using Role = CorvaneAppearance::Role;

// Draws one icon filling a square of the given side. An unknown name marks the test as failed but
// still returns the blank image, since a fatal assertion cannot be used in a function that returns
// a value.
QImage painted(const QString &name, int side, const QColor &color) {
    QImage image(side, side, QImage::Format_ARGB32);
    // A new QImage has undefined contents. Without this fill, leftover memory could count as
    // painted pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    EXPECT_TRUE(SystemImage::paint(painter, name, QRectF(0, 0, side, side), color)) << name.toStdString();
    return image;
}

// Any alpha above zero counts, including the faint pixels at antialiased edges, so the result is
// the icon's full footprint and not just its solid part.
int coloredPixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

TEST(SystemImageTest, EveryNameTheViewsUseDrawsFromItsBuiltInIcon) {
    // The list has to match the table of known names: each entry must resolve, and the two sizes
    // are compared at the end. A name added to the table and not here fails that last check.
    const QStringList used = {
        "doc.text", "doc.text.magnifyingglass", "arrow.up.right", "folder", "info.circle", "sidebar.left",
        "doc.badge.arrow.up", "internaldrive", "magnifyingglass", "exclamationmark.triangle", "arrow.left",
        "square.and.arrow.down", "chevron.left", "chevron.right", "minus", "plus", "checkmark.circle.fill",
        "doc.on.doc", "arrowshape.turn.up.left.2", "point.3.connected.trianglepath.dotted", "folder.fill",
        "arrow.clockwise", "xmark", "folder.badge.plus", "xmark.circle.fill"};
    // A contact sheet to look at, with one 32 pixel cell per name. Icon i starts at x = i * 32 +
    // 4, so the third one (i = 2) covers 68 to 91 with 4 pixels free on each side. Nothing
    // compares its pixels.
    QImage sheet(used.size() * 32, 32, QImage::Format_ARGB32);
    sheet.fill(QColor(0xFC, 0xFA, 0xF5));
    QPainter painter(&sheet);
    for (qsizetype i = 0; i < used.size(); ++i) {
        SCOPED_TRACE(used[i].toStdString());
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(SystemImage::iconName(used[i]));
        EXPECT_TRUE(QFile::exists(SystemImage::resourcePath(*SystemImage::iconName(used[i]))));
        // A low bar out of 576 pixels: it catches an icon that renders empty while letting sparse
        // ones such as "minus" through.
        EXPECT_GT(coloredPixels(painted(used[i], 24, Qt::black)), 20);
        SystemImage::paint(painter, used[i], QRectF(i * 32 + 4, 4, 24, 24), QColor(0x35, 0x4B, 0xD1));
    }
    // Painting has to end before the sheet is saved, so that the painter no longer holds the
    // image.
    painter.end();
    TestSupport::saveShot(sheet, "all");
    EXPECT_EQ(SystemImage::names().size(), used.size());
}

TEST(SystemImageTest, UnknownNamePaintsNothing) {
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    EXPECT_FALSE(SystemImage::paint(painter, "doc.text.unknown", QRectF(0, 0, 24, 24), Qt::black));
    painter.end();
    EXPECT_EQ(coloredPixels(image), 0);
    // Lookup is case sensitive: "doc.text" is a known name, this spelling is not.
    EXPECT_FALSE(SystemImage::iconName("Doc.Text"));
}

TEST(SystemImageTest, StrokesTakeTheGivenColour) {
    // "minus" is one horizontal stroke, 2 units wide, through the middle.
    const QImage image = painted("minus", 24, QColor(0x35, 0x4B, 0xD1));
    // At 24 pixels one icon unit is one pixel, so the stroke covers rows 11 and 12 completely.
    // That makes row 11 solid and exactly the given colour, while row 4 lies well clear of it.
    EXPECT_EQ(QColor::fromRgba(image.pixel(12, 11)).name(), "#354bd1");
    EXPECT_EQ(qAlpha(image.pixel(12, 11)), 255);
    EXPECT_EQ(qAlpha(image.pixel(12, 4)), 0);
}

TEST(SystemImageTest, FilledVariantFillsTheShapeAndCutsOutTheMark) {
    // circle-check: a circle of radius 10 around (12, 12) and the tick 9,12 → 11,14 → 15,10.
    const QImage filled = painted("checkmark.circle.fill", 48, QColor(0x23, 0x60, 0x45));
    // The stroke-only counterpart: the pixel that is solid in the filled icon must stay empty
    // here, which shows that filling is not applied to every icon.
    const QImage outline = painted("xmark", 48, Qt::black);
    TestSupport::saveShot(filled, "filled");
    // At 48 pixels each unit is two pixels. Pixel (24, 12) is unit (12, 6), inside the circle and
    // above the tick; (22, 28) is unit (11, 14), the tick's corner; (1, 1) is about 16 units from
    // the centre, outside the radius of 10.
    EXPECT_EQ(QColor::fromRgba(filled.pixel(24, 12)).name(), "#236045") << "inside the circle, off the tick";
    EXPECT_EQ(qAlpha(filled.pixel(24, 12)), 255);
    EXPECT_EQ(qAlpha(filled.pixel(22, 28)), 0) << "on the tick";
    EXPECT_EQ(qAlpha(filled.pixel(1, 1)), 0) << "outside the circle";
    EXPECT_EQ(qAlpha(outline.pixel(24, 12)), 0);
}

TEST(SystemImageTest, IconTakesTheRoleColourAtEachPaint) {
    // The icon is made before an appearance is forced and then used for both, so a colour fixed at
    // creation, or a light pixmap reused in the dark, would fail.
    const QIcon icon = SystemImage::icon("minus", Role::blue);
    EXPECT_FALSE(icon.isNull());
    TestSupport::ForcedAppearance forced(Platform::PageAppearance::light);
    const QImage light = icon.pixmap(QSize(24, 24)).toImage();
    forced.set(Platform::PageAppearance::dark);
    const QImage dark = icon.pixmap(QSize(24, 24)).toImage();
    EXPECT_EQ(QColor::fromRgba(light.pixel(12, 11)).name(), "#354bd1");
    EXPECT_EQ(QColor::fromRgba(dark.pixel(12, 11)).name(), "#afbaff");
    const QImage disabled = icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage();
    // The same spot is fully opaque when enabled, so an alpha below 160 shows that the disabled
    // icon is faded.
    EXPECT_LT(qAlpha(disabled.pixel(12, 11)), 160);
}

} // namespace
