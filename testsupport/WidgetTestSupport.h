#pragma once

#include "web/PageAppearance.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <QList>

#include <optional>
#include <string>

class QWidget;

namespace TestSupport {

// Shows a widget as a top-level window on the test platform (offscreen unless the run chose
// another), resized when a size is given, and waits until it is exposed and laid out.
void showOffscreen(QWidget &widget, QSize size = {});
// The title the window system is given for the window: Qt's modified mark resolved.
QString shownTitle(QWidget &window);

// Grabs a shown widget to an RGB image at one device pixel per unit, for pixel checks. When the
// environment variable CORVANE_TEST_SHOTS names a folder, the image is also saved there as
// "<suite>.<test>-<label>.png" so a person can look at it.
QImage grab(QWidget &widget, const QString &label);
// Saves an image made otherwise (a painted canvas) the same way.
void saveShot(const QImage &image, const QString &label);

// The colour of one pixel, opaque.
QColor pixel(const QImage &image, QPoint at);

// WCAG contrast ratio of two opaque colours (1 to 21).
double contrastRatio(const QColor &a, const QColor &b);
// The most frequent colour of a region: its ground.
QColor groundOf(const QImage &image, const QRect &region);
// The colour of a region that stands out most from its ground: its text or its mark.
QColor inkOf(const QImage &image, const QRect &region);
// The largest difference of one channel between two colours.
int channelDistance(const QColor &a, const QColor &b);

// The accessibility actions a widget offers, and running one as a screen reader does; false when
// the widget does not offer it.
QStringList accessibleActions(QWidget *widget);
bool doAccessibleAction(QWidget *widget, const QString &action);
// What a screen reader reads of a widget: its state and its name.
bool readsChecked(QWidget *widget);
QString accessibleName(QWidget *widget);

// The widgets Tab reaches in a shown window, in order, from the first stop until the walk comes
// round to it again (at most limit stops).
QList<QWidget *> tabStops(QWidget &window, int limit = 80);
// One line naming a widget for failure messages: its class, object name and accessible name.
std::string describe(const QWidget *widget);
// How many pixels of a region lie within a tolerance of a colour.
int pixelsNear(const QImage &image, const QRect &region, const QColor &colour, int tolerance);

// Walks a shown window's Tab order and checks every stop as a keyboard user and a screen reader
// meet it: it has an accessible name, and once reached it shows the focus colour (the
// application palette's highlight, the same for every stop) inside its rectangle, more than after
// focus has moved on. Returns the stops' object
// names in order, for the caller's table.
QStringList checkTabOrder(QWidget &window, const QString &shotLabel);

// Forces the application's dark/light decision for the scope of a test and restores the
// undecided state afterwards.
class ForcedAppearance {
public:
    explicit ForcedAppearance(Platform::PageAppearance appearance);
    ~ForcedAppearance();
    void set(Platform::PageAppearance appearance);
    ForcedAppearance(const ForcedAppearance &) = delete;
    ForcedAppearance &operator=(const ForcedAppearance &) = delete;
};

// "light" or "dark", for shot labels and parameterised test names.
QString appearanceName(Platform::PageAppearance appearance);

} // namespace TestSupport
