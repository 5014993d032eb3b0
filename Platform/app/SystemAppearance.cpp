/*
 * Decides whether the application shows light or dark and tells listeners when that changes. Each
 * source (override, portal answer, desktop palette) stores what it learned in its own member and
 * then calls reevaluate(), which asks decide() for the winner and emits changed() only when the
 * result differs. Setting a palette of our own raises the same events as a desktop change, so
 * m_applying is held around such calls and the event filter skips them.
 */
#include "app/SystemAppearance.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace Platform {

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// color-scheme: 0 no preference, 1 prefer dark, 2 prefer light. Read() wraps the value in a
// second variant, ReadOne() and the signal in one; unwrap however many there are.
std::optional<PageAppearance> preferenceFrom(QVariant value) {
    // A Read() reply holding variant(variant(1)) goes round twice and leaves 1, which is dark.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (scheme == 1)
        return PageAppearance::dark;
    if (scheme == 2)
        return PageAppearance::light;
    // 0 and unknown numbers count as no answer, so decide() moves on to the palette.
    return std::nullopt;
}

std::optional<PageAppearance> forcedByEnvironment() {
    // Read again at every decision; " Dark " counts as dark, and an unset or other value forces
    // nothing.
    const QByteArray forced = qgetenv("CORVANE_APPEARANCE").trimmed().toLower();
    if (forced == "dark")
        return PageAppearance::dark;
    if (forced == "light")
        return PageAppearance::light;
    return std::nullopt;
}

// Lightness runs from 0 to 255: a window colour of #303030 gives 48 and is dark, while exactly 128
// is light.
bool paletteIsDark(const QPalette &palette) { return palette.color(QPalette::Window).lightness() < 128; }
} // namespace

SystemAppearance::SystemAppearance(std::optional<QDBusConnection> bus, std::chrono::milliseconds portalTimeout,
                                   QObject *parent)
    : QObject(parent), m_portalTimeout(portalTimeout) {
    // The filter is installed only here, so the application object must already exist for palette
    // changes to be noticed.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    setPortalBus(std::move(bus));
    m_appearance = decide();
}

SystemAppearance &SystemAppearance::shared() {
    // Never freed: views may ask while the application object goes down.
    static SystemAppearance *instance = [] {
        // The first caller waits for the portal's answer, up to the default timeout.
        QDBusConnection bus = QDBusConnection::sessionBus();
        return new SystemAppearance(bus.isConnected() ? std::optional<QDBusConnection>(bus) : std::nullopt);
    }();
    return *instance;
}

PageAppearance SystemAppearance::current() { return shared().appearance(); }

void SystemAppearance::setOverride(std::optional<PageAppearance> appearance) {
    m_override = appearance;
    reevaluate();
}

void SystemAppearance::setPortalBus(std::optional<QDBusConnection> bus) {
    // Must come before m_bus is replaced, since it unsubscribes on the old connection.
    disconnectPortal();
    m_portal.reset();
    m_bus = std::move(bus);
    if (m_bus && !m_bus->isConnected())
        m_bus.reset();
    if (m_bus) {
        // Subscribing before asking means a change made while the question is out still arrives as
        // a signal.
        m_bus->connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                       SLOT(onPortalSettingChanged(QDBusMessage)));
        askPortal();
    }
    reevaluate();
}

void SystemAppearance::disconnectPortal() {
    if (m_bus)
        m_bus->disconnect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                          SLOT(onPortalSettingChanged(QDBusMessage)));
}

void SystemAppearance::askPortal() {
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << appearanceNamespace << colorSchemeKey;
    // Without a portal the bus answers at once; a portal that hangs costs at most the timeout.
    const QDBusMessage reply = m_bus->call(call, QDBus::Block, int(m_portalTimeout.count()));
    // An error reply or timeout leaves m_portal empty, as setPortalBus() had set it.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_portal = preferenceFrom(reply.arguments().constFirst());
}

void SystemAppearance::onPortalSettingChanged(const QDBusMessage &message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 3 || arguments[0].toString() != appearanceNamespace ||
        arguments[1].toString() != colorSchemeKey)
        return;
    // A change to 0 clears the preference and hands the decision back to the palette.
    m_portal = preferenceFrom(arguments[2]);
    reevaluate();
}

void SystemAppearance::setApplicationPalette(PaletteApplier applier) {
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    if (!applier) {
        if (!m_applier)
            return;
        // Cleared before reevaluate(), so that decide() reads the restored application palette
        // instead of m_desktopDark.
        m_applier = nullptr;
        m_applying = true;
        // An empty palette resolves every role from the desktop's.
        QGuiApplication::setPalette(m_replaced ? *m_replaced : QPalette());
        m_applying = false;
        m_replaced.reset();
        reevaluate();
        return;
    }
    // Only when no applier was set: with one in place the current palette is already ours and
    // would be mistaken for the desktop's.
    if (!m_applier) {
        m_desktopDark = paletteIsDark(QGuiApplication::palette());
        if (QCoreApplication::testAttribute(Qt::AA_SetPalette))
            m_replaced = QGuiApplication::palette();
    }
    m_applier = std::move(applier);
    // Reapplies even when the decision stands, since the new function has not run yet.
    reevaluate(true);
}

void SystemAppearance::applyPalette() {
    if (!m_applier || m_applying)
        return;
    m_applying = true;
    m_applier(m_appearance);
    m_applying = false;
}

void SystemAppearance::probeDesktopPalette() {
    // Cleared first, so a later theme change can queue another probe.
    m_probePending = false;
    // The applier may have gone since the probe was queued, and a palette set by someone else
    // outranks the desktop's.
    if (!m_applier || m_replaced)
        return;
    // Ours covers every role, so the desktop's new palette shows only with ours taken off.
    m_applying = true;
    QGuiApplication::setPalette(QPalette());
    m_desktopDark = paletteIsDark(QGuiApplication::palette());
    m_applying = false;
    // Ours was just taken off, so it must be put back even if the decision is unchanged.
    reevaluate(true);
}

bool SystemAppearance::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance() &&
        !m_applying) {
        if (m_applier) {
            // Someone else's palette replaced ours: it stands for the desktop's until we stop.
            m_desktopDark = paletteIsDark(QGuiApplication::palette());
            m_replaced = QGuiApplication::palette();
            reevaluate(true);
        } else {
            // Without an applier the application palette is itself a source of the decision.
            reevaluate();
        }
    } else if (event->type() == QEvent::ThemeChange && m_applier && !m_applying && !m_probePending &&
               watched->isWindowType()) {
        // Sent to every window at once: look at the desktop's palette once, after them all.
        m_probePending = true;
        QMetaObject::invokeMethod(this, [this] { probeDesktopPalette(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

PageAppearance SystemAppearance::decide() const {
    if (m_override)
        return *m_override;
    if (const auto forced = forcedByEnvironment())
        return *forced;
    if (m_portal)
        return *m_portal;
    // The application palette is ours here; reading it would feed the last decision back into
    // itself, and dark would stay dark.
    if (m_applier)
        return m_desktopDark ? PageAppearance::dark : PageAppearance::light;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return paletteIsDark(QGuiApplication::palette()) ? PageAppearance::dark : PageAppearance::light;
    return PageAppearance::light;
}

void SystemAppearance::reevaluate(bool reapply) {
    const PageAppearance next = decide();
    if (next == m_appearance) {
        if (reapply)
            applyPalette();
        return;
    }
    // Stored before the applier and the listeners run, so that appearance() already gives them the
    // new value.
    m_appearance = next;
    // Qt's own widgets take the new palette before anything repaints on changed().
    applyPalette();
    emit changed(m_appearance);
}

} // namespace Platform
