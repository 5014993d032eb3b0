#pragma once

#include "web/PageAppearance.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QUrl>

#include <array>

class QWidget;

// The application's own palette and typefaces for its windows. A colour is looked up from its role
// each time it is painted, never kept: widgets call color() inside paintEvent and repaint on
// changed(), so a change of the desktop's appearance shows at the next paint.
class CorvaneAppearance : public QObject {
    Q_OBJECT

public:
    // The colour roles, in this order; the position indexes both value tables.
    enum class Role { shell, rail, paper, ink, muted, line, blue, soft, accentText, status, pdfCanvas };
    Q_ENUM(Role)
    static constexpr int roleCount = 11;

    using Appearance = Platform::PageAppearance;

    // 24-bit sRGB values (0xRRGGBB) in role order.
    static const std::array<quint32, roleCount> darkValues;
    static const std::array<quint32, roleCount> lightValues;

    // Emits changed() once per change of the dark/light decision.
    static CorvaneAppearance &shared();

    // The decision colours follow now (Platform::SystemAppearance).
    static Appearance current();
    static bool isDark() { return current() == Appearance::dark; }

    // The role's colour as it is to be painted now, or under a given appearance.
    static QColor color(Role role);
    static QColor color(Role role, Appearance appearance);
    // The provider behind color(): the dark value under the dark appearance, the light value
    // otherwise, as an opaque sRGB colour.
    static QColor dynamicColor(Appearance appearance, quint32 dark, quint32 light);

    // The display face (Instrument Serif) and the monospaced face (IBM Plex Mono) at a pixel size,
    // each falling back to a system face when its font file could not be registered.
    static QFont displayFont(qreal pixelSize);
    static QFont monoFont(qreal pixelSize);
    // The general system font, and the system's fixed-pitch font, at a pixel size.
    static QFont systemFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);
    static QFont systemMonospacedFont(qreal pixelSize);
    // Registers the application's font files for the process; runs at most once.
    static void registerFonts();

    // What stands in for the desktop's control background (fields, plain buttons): the
    // application palette's base colour while the palette agrees with the appearance, else white
    // in light and 1E1E1E in dark.
    static QColor controlBackground();

    // For widgets coloured through their palette (a web view's page background, a scroll area's
    // content): sets the role as the colour of the widget's background role now and again on
    // every appearance change. Children inherit only that role.
    static void bindBackground(QWidget *widget, Role role);
    // Repaints the widget on every appearance change.
    static void repaintOnChange(QWidget *widget);

    // Test seams. Forget the registered fonts so the next request registers these files instead
    // (registration is otherwise once per process); and how many times registration ran.
    static void resetFontsForTesting(const QList<QUrl> &fontFiles);
    static int fontRegistrationRuns();

signals:
    void changed();

private:
    CorvaneAppearance();
};
