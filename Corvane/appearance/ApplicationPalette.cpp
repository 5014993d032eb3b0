/*
 * Translates the appearance's colour roles into a QPalette and keeps the application on it. make()
 * depends only on the appearance it is given; follow() registers a callback that calls it and
 * applies the result, and stopFollowing() removes that callback.
 */
#include "appearance/ApplicationPalette.h"

#include "app/SystemAppearance.h"

#include <QApplication>
#include <QToolTip>

QPalette ApplicationPalette::make(CorvaneAppearance::Appearance appearance) {
    using Role = CorvaneAppearance::Role;
    const auto role = [appearance](Role r) { return CorvaneAppearance::color(r, appearance); };
    const bool dark = appearance == CorvaneAppearance::Appearance::dark;
    const QColor ground = role(Role::shell);
    const QColor line = role(Role::line);

    QPalette palette;
    // setColor() without a group writes the active, inactive and disabled groups alike, so the
    // disabled overrides further down must stay after these calls.
    palette.setColor(QPalette::Window, ground);
    palette.setColor(QPalette::WindowText, role(Role::ink));
    palette.setColor(QPalette::Base, role(Role::paper));
    palette.setColor(QPalette::AlternateBase, role(Role::rail));
    palette.setColor(QPalette::Text, role(Role::ink));
    palette.setColor(QPalette::PlaceholderText, role(Role::muted));
    palette.setColor(QPalette::Button, role(Role::paper));
    palette.setColor(QPalette::ButtonText, role(Role::ink));
    palette.setColor(QPalette::BrightText, role(Role::paper));
    palette.setColor(QPalette::ToolTipBase, role(Role::paper));
    palette.setColor(QPalette::ToolTipText, role(Role::ink));
    palette.setColor(QPalette::Highlight, role(Role::blue));
    palette.setColor(QPalette::HighlightedText, role(Role::accentText));
    palette.setColor(QPalette::Link, role(Role::blue));
    palette.setColor(QPalette::LinkVisited, role(Role::blue));
    // The bevel shades the style draws frames and handles with, from the rule colour.
    palette.setColor(QPalette::Light, dark ? line.lighter(130) : role(Role::paper));
    // Lies between Light and Mid. In dark, the line colour 0x455067 has an HSV value of 103, which
    // becomes about 118 here and about 134 for Light.
    palette.setColor(QPalette::Midlight, dark ? line.lighter(115) : line.lighter(108));
    palette.setColor(QPalette::Mid, line);
    palette.setColor(QPalette::Dark, dark ? role(Role::rail) : line.darker(130));
    palette.setColor(QPalette::Shadow, dark ? QColor(0x10, 0x13, 0x1C) : line.darker(180));

    // Disabled text reads muted on the same grounds.
    for (const QPalette::ColorRole text :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText}) {
        palette.setColor(QPalette::Disabled, text, role(Role::muted));
    }
    // The pair changes together: accentText belongs on the blue highlight, and on the line colour
    // ink takes its place.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, line);
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, role(Role::ink));
    return palette;
}

void ApplicationPalette::follow() {
    // The callback captures nothing, so no object has to outlive it.
    Platform::SystemAppearance::shared().setApplicationPalette([](Platform::PageAppearance appearance) {
        const QPalette palette = make(appearance);
        QApplication::setPalette(palette);
        // Tool tips keep a palette of their own, which the application's does not replace.
        QToolTip::setPalette(palette);
    });
}

void ApplicationPalette::stopFollowing() {
    Platform::SystemAppearance::shared().setApplicationPalette(nullptr);
    // Comes after the callback is cleared, so tool tips end on the palette the application has at
    // that point.
    QToolTip::setPalette(QApplication::palette());
}
