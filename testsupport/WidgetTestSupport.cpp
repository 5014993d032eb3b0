/*
 * Shows widgets, drives them by keyboard and accessibility actions, and judges what they paint
 * from RGB32 images. The colour checks build on each other: groundOf finds the background, inkOf
 * measures contrast against it, and focusChanges compares two grabs. checkTabOrder joins the
 * parts: tabStops walks the window with real Tab presses, then each stop is focused again,
 * grabbed, and compared with the grab taken after focus went on. Failed checks are gtest
 * expectations, which do not end the test, so a helper carries on and still returns its result.
 */
#include "WidgetTestSupport.h"

#include "TestSupport.h"
#include "app/SystemAppearance.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QHash>
#include <QPixmap>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace TestSupport {

void showOffscreen(QWidget &widget, QSize size) {
    // The default QSize is invalid (-1 by -1), so leaving it out keeps the widget's own size,
    // while 0 by 0 counts as a size.
    if (size.isValid())
        widget.resize(size);
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget)) << "window not exposed";
    // Being exposed does not mean that posted layout and paint events have run; this pass delivers
    // them before the caller looks.
    QCoreApplication::processEvents();
}

void saveShot(const QImage &image, const QString &label) {
    const QString folder = qEnvironmentVariable("CORVANE_TEST_SHOTS");
    if (folder.isEmpty())
        return;
    QString name = label;
    // Null outside a running test, as in suite set-up; the label alone then names the file.
    if (const auto *info = ::testing::UnitTest::GetInstance()->current_test_info())
        name = QStringLiteral("%1.%2-%3").arg(QString::fromUtf8(info->test_suite_name()),
                                              QString::fromUtf8(info->name()), label);
    // Parameterised tests have slashes in their names, which would be taken for folders:
    // "Modes/Tabs.Order/0-light" becomes "Modes_Tabs.Order_0-light". Labels that differ only in
    // replaced characters share one file, and the later image overwrites the earlier.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(image.save(path, "PNG")) << "could not save " << path.toStdString();
}

QImage grab(QWidget &widget, const QString &label) {
    QCoreApplication::processEvents();
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Changes the ratio without resampling, so the image keeps the pixel count the grab produced.
    image.setDevicePixelRatio(1);
    saveShot(image, label);
    return image;
}

QColor pixel(const QImage &image, QPoint at) { return QColor::fromRgb(image.pixel(at)); }

namespace {
double luminance(const QColor &colour) {
    // Undoes the sRGB curve, since the weights below apply to linear light. They add up to 1,
    // which puts black at 0 and white at 1.
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}
} // namespace

double contrastRatio(const QColor &a, const QColor &b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Dividing the larger by the smaller makes the argument order irrelevant and the result at
    // least 1. Black and white give (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor groundOf(const QImage &image, const QRect &region) {
    QHash<QRgb, int> counts;
    // Clipping keeps pixel() inside the image. A region wholly outside becomes an empty rectangle
    // whose bottom lies above its top, so the loops do not run and the result is black.
    const QRect area = region.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int most = -1;
    // QHash has no fixed order, so when two colours are equally frequent either may win, and not
    // the same one in each run.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

QColor inkOf(const QImage &image, const QRect &region) {
    const QColor ground = groundOf(image, region);
    const QRect area = region.intersected(image.rect());
    QColor ink = ground;
    // A ratio of 1 means equal luminance, so a pixel must differ in brightness to count as ink. A
    // region of one flat colour returns its ground.
    double strongest = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor here = QColor::fromRgb(image.pixel(x, y));
            const double ratio = contrastRatio(here, ground);
            if (ratio > strongest) {
                strongest = ratio;
                ink = here;
            }
        }
    }
    return ink;
}

int channelDistance(const QColor &a, const QColor &b) {
    // For (10, 20, 30) and (12, 15, 30) the differences are 2, 5 and 0, so the distance is 5.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

QStringList accessibleActions(QWidget *widget) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
    return actions ? actions->actionNames() : QStringList();
}

bool doAccessibleAction(QWidget *widget, const QString &action) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
    // doAction returns nothing, so the offered names are checked first to tell the caller whether
    // the action exists.
    if (!actions || !actions->actionNames().contains(action))
        return false;
    actions->doAction(action);
    QCoreApplication::processEvents();
    return true;
}

bool readsChecked(QWidget *widget) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    // Either state counts, because some widgets report being chosen as selected and not as
    // checked. A widget without an interface reads as unchecked.
    return iface && (iface->state().checked || iface->state().selected);
}

QString accessibleName(QWidget *widget) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Presses Tab instead of reading Qt's focus chain, so focus policies and widgets that handle Tab
// themselves shape the result as they would for a user.
QList<QWidget *> tabStops(QWidget &window, int limit) {
    QList<QWidget *> stops;
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    // From the start of the window's chain.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QCoreApplication::processEvents();
    for (int i = 0; i < limit; ++i) {
        QWidget *from = QApplication::focusWidget();
        // With no focus, or focus in another window, the key goes to the window itself, which
        // starts the walk at its first stop.
        QTest::keyClick(from && from->window() == &window ? from : &window, Qt::Key_Tab);
        // A web page hands the focus on from its renderer, a moment later.
        waitUntil([&] { return QApplication::focusWidget() != from; }, std::chrono::seconds(3));
        QWidget *now = QApplication::focusWidget();
        // The normal end: with stops A, B and C the fourth Tab comes back to A. Losing focus or
        // leaving the window ends the walk too.
        if (!now || now->window() != &window || (!stops.isEmpty() && now == stops.constFirst()))
            break;
        // Ends a walk that never returns to the first stop: A, B, C, B yields A, B, C. A widget
        // that keeps the focus is caught here as well.
        if (stops.contains(now))
            break;
        stops.append(now);
    }
    return stops;
}

std::string describe(const QWidget *widget) {
    if (!widget)
        return "(none)";
    return QStringLiteral("%1 \"%2\" named \"%3\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
             accessibleName(const_cast<QWidget *>(widget)))
        .toStdString();
}

int pixelsNear(const QImage &image, const QRect &region, const QColor &colour, int tolerance) {
    int count = 0;
    const QRect area = region.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (channelDistance(QColor::fromRgb(image.pixel(x, y)), colour) <= tolerance)
                ++count;
    return count;
}

namespace {
// Whether a pixel is of the colour's hue, clearly coloured and neither near black nor near white.
bool ofHue(const QColor &here, int hue) {
    // Hue is an angle, so the shorter way round counts: 350 and 10 differ by 340, and 360 - 340 =
    // 20 is just accepted.
    const int distance = std::abs(here.hslHue() - hue);
    // Greys have hue -1 and are refused here; otherwise they would pass as close to a red of hue
    // 5.
    return here.hslHue() >= 0 && std::min(distance, 360 - distance) <= 20 && here.hslSaturationF() >= 0.3 &&
           here.lightnessF() >= 0.35 && here.lightnessF() <= 0.9;
}

// Pixels of a region that differ between two grabs where either side is of the colour's hue: the
// focus colour drawn, or (a ring inside a fill of that colour) the fill cut by it.
int focusChanges(const QImage &focused, const QImage &unfocused, const QRect &region, const QColor &colour) {
    int count = 0;
    const QRect area = region.intersected(focused.rect()).intersected(unfocused.rect());
    const int hue = colour.hslHue();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb a = focused.pixel(x, y);
            const QRgb b = unfocused.pixel(x, y);
            // Pixels equal in both grabs never count, so a button filled with the focus colour
            // adds nothing by its fill alone.
            if (a != b && (ofHue(QColor::fromRgb(a), hue) || ofHue(QColor::fromRgb(b), hue)))
                ++count;
        }
    }
    return count;
}
} // namespace

QStringList checkTabOrder(QWidget &window, const QString &shotLabel) {
    const QList<QWidget *> stops = tabStops(window);
    // Each stop's grab with focus on it, then once more with focus gone on.
    QList<QImage> shots;
    QStringList names;
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    // Takes one grab more than there are stops, because stop i is compared with grab i + 1. Stops
    // A, B and C give four grabs, the last with focus back on A, which shows C without it. An
    // empty list gives one unused grab and no checks.
    for (qsizetype i = 0; i <= stops.size(); ++i) {
        if (i < stops.size())
            stops[i]->setFocus(Qt::TabFocusReason);
        else if (!stops.isEmpty())
            stops.constFirst()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        window.repaint();
        // Does the same conversion as grab() but saves nothing; the shots are saved below, once
        // each stop's name is at hand.
        QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        image.setDevicePixelRatio(1);
        shots.append(image);
    }
    for (qsizetype i = 0; i < stops.size(); ++i) {
        QWidget *stop = stops[i];
        names.append(stop->objectName());
        EXPECT_FALSE(accessibleName(stop).trimmed().isEmpty()) << "unnamed stop " << describe(stop);
        const QColor focus = stop->palette().color(QPalette::Highlight);
        // One focus colour for every stop: a palette left behind by a change of appearance shows another.
        EXPECT_EQ(focus.name().toStdString(), QApplication::palette().color(QPalette::Highlight).name().toStdString())
            << "focus colour of " << describe(stop);
        // The grab covers the whole window, so the stop's rectangle is moved into window
        // coordinates.
        const QRect area(stop->mapTo(&window, QPoint(0, 0)), stop->size());
        // The style may darken the focus colour for its frame: its hue counts.
        const int changed = focusChanges(shots[i], shots[i + 1], area, focus);
        EXPECT_GE(changed, 8) << "no focus shown on " << describe(stop) << " (" << changed << " pixels of "
                              << focus.name().toStdString() << "'s hue change)";
        saveShot(shots[i], shotLabel + QStringLiteral("-") + stop->objectName());
    }
    return names;
}

ForcedAppearance::ForcedAppearance(Platform::PageAppearance appearance) { set(appearance); }

// Clears the shared override instead of bringing back an earlier one, so two of these objects must
// not overlap: the end of the inner one would also end the outer one's choice.
ForcedAppearance::~ForcedAppearance() { Platform::SystemAppearance::shared().setOverride(std::nullopt); }

void ForcedAppearance::set(Platform::PageAppearance appearance) {
    Platform::SystemAppearance::shared().setOverride(appearance);
}

QString appearanceName(Platform::PageAppearance appearance) {
    return appearance == Platform::PageAppearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

} // namespace TestSupport

QString TestSupport::shownTitle(QWidget &window) {
    // Made without showing when the window has no native window yet.
    if (!window.windowHandle())
        window.winId();
    return window.windowHandle()->title();
}
