#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace Platform {
class UserDefaults;
}

// One key of the user defaults as a view binds it: reading gives the stored value or the given
// default when the key holds none; writing stores it; changed() follows every write of the key,
// whoever makes it (delivered queued, as the defaults' change notices are).
class StoredSetting : public QObject {
    Q_OBJECT

public:
    StoredSetting(Platform::UserDefaults &defaults, QString key, QVariant defaultValue, QObject *parent = nullptr);

    const QString &key() const { return m_key; }
    bool boolValue() const;
    QString stringValue() const;
    void setValue(const QVariant &value);

signals:
    void changed();

private:
    Platform::UserDefaults &m_defaults;
    QString m_key;
    QVariant m_default;
};
