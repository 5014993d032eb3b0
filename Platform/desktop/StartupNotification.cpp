/*
 * Writes the startup-notification properties and messages straight to the X server over Qt's own
 * xcb connection. The expected order is mark() around the time the window is shown,
 * claimLaunchTime() once it is exposed, and complete() when the launch has been answered. Each of
 * them checks the connection, the window and the id first and returns without effect if one is
 * unusable. No state is kept between the calls; the id is handed in every time.
 */
#include "desktop/StartupNotification.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>

namespace Platform {

namespace {

xcb_connection_t *connection() {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *conn, const char *name) {
    // The 0 lets the server create the atom if no client has named it yet. Each call waits for a
    // reply; a failed one gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// The window a window manager reads the user time from: the one Qt names in
// _NET_WM_USER_TIME_WINDOW where the manager supports it, else the window itself.
xcb_window_t userTimeWindow(xcb_connection_t *conn, xcb_window_t window) {
    // A window without the property gets a reply of length 0, which the size check below rejects,
    // so the window itself is kept.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, window, atom(conn, "_NET_WM_USER_TIME_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t found = window;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        found = *static_cast<xcb_window_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return found;
}

} // namespace

bool StartupNotification::isValidId(const QByteArray &id) {
    if (id.isEmpty() || id.size() > 200)
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 0x7f && c != '"' && c != '\\'; });
}

std::optional<std::uint32_t> StartupNotification::launchTime(const QByteArray &id) {
    static const QRegularExpression time(QStringLiteral("_TIME([0-9]{1,10})$"));
    const QRegularExpressionMatch match = time.match(QString::fromLatin1(id));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // Ten digits can exceed 32 bits: "_TIME4294967295" is accepted, "_TIME4294967296" gives no
    // time.
    const qulonglong value = match.captured(1).toULongLong(&ok);
    if (!ok || value > 0xffffffffULL)
        return std::nullopt;
    return std::uint32_t(value);
}

void StartupNotification::mark(QWidget *window, const QByteArray &id) {
    xcb_connection_t *conn = connection();
    if (!conn || !window || !isValidId(id))
        return;
    // winId() creates the native window if there is none yet.
    const auto native = xcb_window_t(window->winId());
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, native, atom(conn, "_NET_STARTUP_ID"), atom(conn, "UTF8_STRING"),
                        8, std::uint32_t(id.size()), id.constData());
    xcb_flush(conn);
}

void StartupNotification::claimLaunchTime(QWidget *window, const QByteArray &id) {
    xcb_connection_t *conn = connection();
    const std::optional<std::uint32_t> launch = launchTime(id);
    if (!conn || !window || !launch || !isValidId(id))
        return;
    const auto native = xcb_window_t(window->winId());
    // The time must be read from and written to the same window the manager looks at, which may
    // not be the one being activated.
    const xcb_window_t timeWindow = userTimeWindow(conn, native);
    const xcb_atom_t userTime = atom(conn, "_NET_WM_USER_TIME");
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(conn, xcb_get_property(conn, 0, timeWindow, userTime, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    // Stays empty when no user time is set, and then the launch time is taken. With both present
    // the signed difference decides: launch 5 against current 0xfffffff0 gives 21, so the launch
    // counts as later although its number is smaller.
    std::optional<std::uint32_t> current;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        current = *static_cast<std::uint32_t *>(xcb_get_property_value(reply));
    std::free(reply);
    // X server times wrap around: the later one is less than half the range ahead.
    if (current && std::int32_t(*launch - *current) <= 0)
        return;
    const std::uint32_t value = *launch;
    // Written before the activation request on the same connection, so the server has the new time
    // in place when the manager receives the message.
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, timeWindow, userTime, XCB_ATOM_CARDINAL, 32, 1, &value);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    if (screen) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = native;
        event.type = atom(conn, "_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 1; // from an application
        event.data.data32[1] = value;
        // Sent to the root window with the substructure masks, which is where a window manager
        // listens for such requests.
        xcb_send_event(conn, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&event));
    }
    xcb_flush(conn);
}

void StartupNotification::complete(QWidget *window, const QByteArray &id) {
    xcb_connection_t *conn = connection();
    if (!conn || !window || !isValidId(id))
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    if (!screen)
        return;
    // The message goes out in pieces of 20 bytes, the last one ending in its terminating zero.
    QByteArray message = "remove: ID=" + id;
    // The zero counts towards the length: an id of 30 characters makes 11 + 30 + 1 = 42 bytes,
    // sent as pieces of 20, 20 and 2.
    message.append('\0');
    const xcb_atom_t begin = atom(conn, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(conn, "_NET_STARTUP_INFO");
    for (qsizetype at = 0; at < message.size(); at += 20) {
        // Zeroed anew for each piece, so the unused tail of a short last piece holds no bytes of
        // the one before.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = xcb_window_t(window->winId());
        // Only the first piece has the BEGIN type; receivers join the later ones to it by the
        // window they name, so that must stay the same throughout.
        event.type = at == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + at, std::min<qsizetype>(20, message.size() - at));
        xcb_send_event(conn, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
    }
    xcb_flush(conn);
}

} // namespace Platform
