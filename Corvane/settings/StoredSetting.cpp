/*
 * Joins one key of the defaults to a fallback value, reading the store afresh on each call and
 * passing on the change notices for that key.
 */
#include "settings/StoredSetting.h"

#include "foundation/UserDefaults.h"

StoredSetting::StoredSetting(Platform::UserDefaults &defaults, QString key, QVariant defaultValue, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_key(std::move(key)), m_default(std::move(defaultValue)) {
    // Being queued, changed() comes after the setValue() that caused it has returned.
    connect(&m_defaults, &Platform::UserDefaults::changed, this,
            [this](const QString &changedKey) {
                if (changedKey == m_key)
                    emit changed();
            },
            Qt::QueuedConnection);
}

// Testing for presence first lets a stored false win over a default of true.
bool StoredSetting::boolValue() const {
    if (!m_defaults.objectForKey(m_key).isValid())
        return m_default.toBool();
    return m_defaults.boolForKey(m_key);
}

QString StoredSetting::stringValue() const {
    if (!m_defaults.objectForKey(m_key).isValid())
        return m_default.toString();
    return m_defaults.stringForKey(m_key).value_or(QString());
}

void StoredSetting::setValue(const QVariant &value) { m_defaults.setValue(m_key, value); }
