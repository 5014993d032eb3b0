#pragma once

#include "DBusTestSupport.h"

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace TestSupport {

// The desktop portal's inhibit interface as xdg-desktop-portal answers it: each Inhibit puts a
// request object on the bus, whose Close ends that inhibitor.
class StandInInhibitPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

public:
    struct Inhibitor {
        uint flags = 0;
        QString reason;
        QString handle;
        bool closed = false;
    };
    // Every inhibitor asked for so far, in order.
    QList<Inhibitor> inhibitors() const;
    void markClosed(const QString &handle);

    // Registers a new stand-in as the desktop portal on the bus; null when the bus refused.
    static StandInInhibitPortal *start(PrivateSessionBus &bus, ServiceThread &services);

public slots:
    QDBusObjectPath Inhibit(const QString &, uint flags, const QVariantMap &options);

private:
    mutable QMutex m_mutex;
    QList<Inhibitor> m_inhibitors;
};

class StandInRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    StandInRequest(StandInInhibitPortal *portal, QString handle)
        : QObject(portal), m_portal(portal), m_handle(std::move(handle)) {}

public slots:
    void Close() { m_portal->markClosed(m_handle); }

private:
    StandInInhibitPortal *m_portal;
    QString m_handle;
};

} // namespace TestSupport
