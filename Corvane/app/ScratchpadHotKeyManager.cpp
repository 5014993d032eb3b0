/*
 * Keeps one system-wide key in step with the user defaults. start() installs the backend's
 * handlers, makes a first registration and then watches the defaults; each change notice compares
 * the settings with those of the last attempt and registers again only when they differ. The
 * results go back into the same defaults, as a status and a report, so the writers skip unchanged
 * values. Backend callbacks hold a guarded pointer, since the backend is shared and may outlive
 * the manager.
 */
#include "app/ScratchpadHotKeyManager.h"

#include "foundation/UserDefaults.h"
#include "settings/ScratchpadHotKeyOption.h"

#include <QCoreApplication>
#include <QPointer>

using ScratchpadHotKeyOptions::enabledKey;
using ScratchpadHotKeyOptions::hotKeyKey;

ScratchpadHotKeyManager::ScratchpadHotKeyManager(Platform::UserDefaults &defaults,
                                                 std::shared_ptr<Platform::GlobalHotKeyBackend> backend,
                                                 std::function<void()> openScratchpad, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_backend(std::move(backend)), m_openScratchpad(std::move(openScratchpad)) {}

ScratchpadHotKeyManager::~ScratchpadHotKeyManager() { unregisterAll(); }

ScratchpadHotKeyManager &ScratchpadHotKeyManager::shared() {
    // Owned by the application object, so it goes before the connection to the display does.
    static QPointer<ScratchpadHotKeyManager> instance;
    // The opener is left empty here; until setOpenScratchpad supplies one, a press does nothing.
    if (!instance)
        instance = new ScratchpadHotKeyManager(
            Platform::UserDefaults::standard(),
            Platform::makeDefaultHotKeyBackend(QCoreApplication::translate("ShellCommands", "Open Scratchpad")), nullptr,
            QCoreApplication::instance());
    return *instance;
}

void ScratchpadHotKeyManager::start() {
    // The connection doubles as the mark that the service has started.
    if (m_defaultsObserver)
        return;
    installEventHandlerIfNeeded();
    registerHotKey();
    // Connected after the first registration, so that attempt's own writes are not reported back.
    // The queued delivery keeps a refresh from running inside a write made by registerHotKey.
    m_defaultsObserver = connect(&m_defaults, &Platform::UserDefaults::changed, this,
                                 [this](const QString &) { refreshIfNeeded(); }, Qt::QueuedConnection);
}

void ScratchpadHotKeyManager::installEventHandlerIfNeeded() {
    if (m_eventHandler)
        return;
    QPointer<ScratchpadHotKeyManager> self = this;
    // Set even if the installation below fails, so it is tried once and unregisterAll still calls
    // removeHandler.
    m_eventHandler = true;
    // What the backend says while installing is kept for every registration it then fails.
    bool installing = true;
    m_backend->setReportHandler([self, &installing](const QString &report) {
        if (!self)
            return;
        if (installing)
            self->m_installReport = report;
        else
            self->writeReport(report);
    });
    m_eventHandlerInstallFailed = !m_backend->installHandler([self](std::uint32_t signature, std::uint32_t id) {
        if (self)
            self->handleHotKeyEvent(signature, id);
    });
    installing = false;
    // The first report handler refers to the local variable installing, so it must be replaced
    // before this function returns.
    m_backend->setReportHandler([self](const QString &report) {
        if (self)
            self->writeReport(report);
    });
    // A layout change the grab could not follow, or a desktop that refused the key after all,
    // leaves no key: say so.
    m_backend->setLostHandler([self] {
        if (!self)
            return;
        self->m_hotKeyRef.reset();
        self->writeStatus(QStringLiteral("unavailable"));
    });
}

std::pair<bool, QString> ScratchpadHotKeyManager::readSettings() const {
    return {m_defaults.boolForKey(enabledKey), m_defaults.stringForKey(hotKeyKey).value_or(QStringLiteral("commandShiftM"))};
}

// Releases the old key before trying the new one. The settings are remembered before any early
// return, so a refused key is not retried on every unrelated change: after "unavailable", only a
// different key or a changed switch leads to another attempt.
void ScratchpadHotKeyManager::registerHotKey() {
    if (m_hotKeyRef) {
        m_backend->unregisterHotKey(*m_hotKeyRef);
        m_hotKeyRef.reset();
    }
    const auto [enabled, hotKey] = readSettings();
    m_registeredEnabled = enabled;
    m_registeredHotKey = hotKey;
    writeReport(QString()); // the backend reports afresh on this attempt
    if (!enabled) {
        writeStatus(QStringLiteral("off"));
        return;
    }
    if (m_eventHandlerInstallFailed) {
        // The report was cleared above, so the reason kept from the installation is put back.
        writeReport(m_installReport);
        writeStatus(QStringLiteral("unavailable"));
        return;
    }
    const ScratchpadHotKeyOption option = ScratchpadHotKeyOptions::fromText(hotKey);
    m_hotKeyRef = m_backend->registerHotKey(ScratchpadHotKeyOptions::kKeyCode,
                                            ScratchpadHotKeyOptions::carbonModifiers(option), kSignature, kIdentifier);
    writeStatus(m_hotKeyRef ? QStringLiteral("registered") : QStringLiteral("unavailable"));
}

// Going from enabled with "commandShiftM" to disabled with the same key takes the first branch,
// which releases the key and writes "off". If both values changed, one registration covers them.
void ScratchpadHotKeyManager::refreshIfNeeded() {
    const auto [enabled, hotKey] = readSettings();
    if (!m_registeredEnabled || *m_registeredEnabled != enabled)
        registerHotKey();
    else if (!m_registeredHotKey || *m_registeredHotKey != hotKey)
        registerHotKey();
}

void ScratchpadHotKeyManager::writeStatus(const QString &status) {
    // Only a change is written: the write's own change notice then finds nothing to redo.
    if (m_defaults.stringForKey(statusKey()) == status)
        return;
    m_defaults.setValue(statusKey(), status);
}

void ScratchpadHotKeyManager::writeReport(const QString &report) {
    if (report.isEmpty()) {
        if (m_defaults.stringForKey(ScratchpadHotKeyOptions::reportKey))
            m_defaults.removeObject(ScratchpadHotKeyOptions::reportKey);
    } else if (m_defaults.stringForKey(ScratchpadHotKeyOptions::reportKey) != report) {
        m_defaults.setValue(ScratchpadHotKeyOptions::reportKey, report);
    }
}

// Events with another signature or id are ignored. The opener runs after the backend's handler has
// returned, is looked up at that moment, and is dropped if the manager is destroyed first.
void ScratchpadHotKeyManager::handleHotKeyEvent(std::uint32_t signature, std::uint32_t id) {
    if (signature != kSignature || id != kIdentifier)
        return;
    QMetaObject::invokeMethod(
        this, [this] {
            if (m_openScratchpad)
                m_openScratchpad();
        },
        Qt::QueuedConnection);
}

// Undoes start() in order: the key goes while the handler is still installed, then the handler,
// then the watch on the defaults.
void ScratchpadHotKeyManager::unregisterAll() {
    if (m_hotKeyRef) {
        m_backend->unregisterHotKey(*m_hotKeyRef);
        m_hotKeyRef.reset();
    }
    if (m_eventHandler) {
        m_backend->removeHandler();
        m_eventHandler = false;
    }
    if (m_defaultsObserver)
        disconnect(m_defaultsObserver);
}
