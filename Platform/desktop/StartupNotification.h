#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

class QWidget;

namespace Platform {

// The X11 startup-notification protocol, for a launch handed over by a later process: its
// startup id marks the window that answers it (_NET_STARTUP_ID, and the launch's time as the
// window's user time), so a window manager's focus-stealing prevention lets that window take the
// focus, and the launch is then reported complete. Does nothing off X11.
class StartupNotification {
public:
    // Only ids a launcher writes: printable ASCII without spaces, quotes or backslashes, at most
    // 200 characters (they go into a property and into a message of the protocol's own syntax).
    static bool isValidId(const QByteArray &id);
    // The launch time a launcher puts at the end of the id ("…_TIME<milliseconds>").
    static std::optional<std::uint32_t> launchTime(const QByteArray &id);
    // Sets the id on the window's native window, for the window manager to find when it maps it.
    static void mark(QWidget *window, const QByteArray &id);
    // Once the window is shown and Qt has asked for it to be active (with the time of the last
    // event Qt saw, which may be older than the launch): where the launch is newer than the
    // window's user time, makes it the user time and asks again with it.
    static void claimLaunchTime(QWidget *window, const QByteArray &id);
    // Tells the desktop the launch is complete ("remove: ID=…").
    static void complete(QWidget *window, const QByteArray &id);
};

} // namespace Platform
