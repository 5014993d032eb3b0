#pragma once

#include "desktop/GlobalHotKeyBackend.h"
#include "settings/ScratchpadHotKeyOption.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Platform {
class UserDefaults;
}

// Registers the scratchpad's system-wide key from the settings "ScratchpadHotKeyEnabled" and
// "ScratchpadHotKey", follows them while the application runs, and writes the outcome to
// "ScratchpadHotKeyRegistrationStatus" ("registered", "unavailable" or "off"), and what the
// desktop said about it (the key it bound, or why none) to "ScratchpadHotKeyRegistrationReport".
// A desktop that binds keys later (the portal) may turn "registered" into "unavailable" then. A
// press opens the scratchpad through the callback it was given, on a later turn of the event loop.
class ScratchpadHotKeyManager : public QObject {
    Q_OBJECT

public:
    static constexpr std::uint32_t kSignature = 0x4E42484B; // 'NBHK'
    static constexpr std::uint32_t kIdentifier = 1;

    ScratchpadHotKeyManager(Platform::UserDefaults &defaults, std::shared_ptr<Platform::GlobalHotKeyBackend> backend,
                            std::function<void()> openScratchpad, QObject *parent = nullptr);
    ~ScratchpadHotKeyManager() override;

    // The one instance: the standard user defaults and the platform's backend. The application
    // hands it the scratchpad's opener once the document windows exist.
    static ScratchpadHotKeyManager &shared();
    void setOpenScratchpad(std::function<void()> openScratchpad) { m_openScratchpad = std::move(openScratchpad); }

    // Begins the service; later calls do nothing.
    void start();
    // Called by the backend's handler.
    void handleHotKeyEvent(std::uint32_t signature, std::uint32_t id);

    const QString &statusKey() const { return ScratchpadHotKeyOptions::statusKey; }
    bool isRegistered() const { return m_hotKeyRef.has_value(); }
    // The shortcut text read at the last registration attempt.
    const std::optional<QString> &registeredHotKey() const { return m_registeredHotKey; }

private:
    void installEventHandlerIfNeeded();
    void registerHotKey();
    void refreshIfNeeded();
    void writeStatus(const QString &status);
    // Stores what the backend said, or removes it when empty; only a change is written.
    void writeReport(const QString &report);
    void unregisterAll();
    std::pair<bool, QString> readSettings() const;

    Platform::UserDefaults &m_defaults;
    std::shared_ptr<Platform::GlobalHotKeyBackend> m_backend;
    std::function<void()> m_openScratchpad;

    std::optional<Platform::GlobalHotKeyBackend::HotKeyRef> m_hotKeyRef;
    bool m_eventHandler = false;
    QMetaObject::Connection m_defaultsObserver;
    std::optional<bool> m_registeredEnabled;
    std::optional<QString> m_registeredHotKey;
    bool m_eventHandlerInstallFailed = false;
    QString m_installReport;
};
