#pragma once

#include <QObject>

class NubrellExtensionRegistry;

// The registry's observable revision: it grows by one (wrapping after 2^64 − 1) with every
// registry operation, so menus and views rebuild when it changes. The one instance is
// NubrellExtensionRegistry::runtimeState(); it lives on the main thread.
class NubrellExtensionRuntimeState : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint64 revision READ revision NOTIFY revisionChanged)

public:
    quint64 revision() const { return m_revision; }

    // Test seam for the wrap-around check; notifies like a registry change.
    void setRevisionForTesting(quint64 revision);

signals:
    // Emitted after the registry has changed, with the new revision.
    void revisionChanged(quint64 revision);

private:
    friend class NubrellExtensionRegistry;
    NubrellExtensionRuntimeState() = default;
    void advance();

    quint64 m_revision = 0;
};
