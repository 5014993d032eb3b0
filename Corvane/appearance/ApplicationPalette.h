#pragma once

#include "appearance/CorvaneAppearance.h"

#include <QPalette>

// The palette Qt paints its own widgets with (menu bars and menus, combo boxes and their popups,
// scroll bars, fields, spin boxes, tool tips, message boxes, Qt's file panel), made from the
// appearance's roles so they show the inks and grounds of the views we paint.
class ApplicationPalette {
public:
    static QPalette make(CorvaneAppearance::Appearance appearance);

    // Sets the palette of the decided appearance on the application and its tool tips, now and
    // on every change of the decision, until stopFollowing().
    static void follow();
    static void stopFollowing();
};
