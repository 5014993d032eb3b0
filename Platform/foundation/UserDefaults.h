#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace Platform {

// The application's settings: one process-wide object over a typed JSON file in
// QStandardPaths::AppConfigLocation ("defaults.json"), rewritten atomically after every change,
// with a registration domain of fallback values that lives in memory only.
//
// Values are QString, bool, qint64 (any integer type is taken), double, QByteArray, QDateTime,
// QVariantList and QVariantMap of these. Text and booleans are stored as plain JSON, integers as
// JSON numbers; every other kind is a one-member object tagged with its type ({"$data": base64},
// {"$real": n}, {"$date": ISO 8601}, {"$int": "n"} beyond 2^53, {"$dict": {…}}), so data reads back
// as data and never as text. Members this build cannot decode read as absent and are written back
// unchanged. An unreadable file is moved aside to "<file>.unreadable" rather than overwritten.
//
// Main thread only. Every write emits changed(key) after the in-memory value has changed; the
// file write is best effort (a failed write keeps the new value for this process and leaves the
// last good file as it was; lastWriteError() tells why).
class UserDefaults : public QObject {
    Q_OBJECT

public:
    // An instance over the given JSON file (read now; created on the first write).
    explicit UserDefaults(QString filePath, QObject *parent = nullptr);

    // The process-wide instance, over AppConfigLocation/defaults.json.
    static UserDefaults &standard();
    // The file standard() uses unless a test points it elsewhere.
    static QString defaultFilePath();

    // Test seam: forgets every value and the registration domain, then reads the given file.
    void resetForTesting(const QString &filePath);
    const QString &filePath() const { return m_filePath; }

    // Adds fallback values for keys that have no stored value. Nothing is written or signalled.
    void registerDefaults(const QVariantMap &defaults);

    // The stored value, else the registered one; an invalid QVariant when neither exists.
    QVariant objectForKey(const QString &key) const;
    // true for a true bool, a number other than 0, or the text "true", "yes" or "1" in any case.
    bool boolForKey(const QString &key) const;
    // Only a text value; numbers and everything else read as absent.
    std::optional<QString> stringForKey(const QString &key) const;
    // A number (doubles truncated), a bool as 0/1, or the leading integer of a text; else 0.
    qint64 integerForKey(const QString &key) const;
    // A number, a bool as 0/1, or the leading number of a text; else 0.
    double doubleForKey(const QString &key) const;
    std::optional<QVariantList> arrayForKey(const QString &key) const;
    std::optional<QVariantMap> dictionaryForKey(const QString &key) const;
    std::optional<QByteArray> dataForKey(const QString &key) const;

    // Stores a value and writes the file. An invalid or null QVariant removes the key. A value of
    // another type (or holding one) is refused: false, nothing stored, nothing signalled.
    bool setValue(const QString &key, const QVariant &value);
    void removeObject(const QString &key);

    // Why the last file write failed; absent after a write that succeeded.
    const std::optional<QString> &lastWriteError() const { return m_lastWriteError; }

signals:
    void changed(const QString &key);

private:
    void load();
    void write();

    QString m_filePath;
    QJsonObject m_stored;       // the file's members, in their encoded form
    QVariantMap m_registered;   // the registration domain, normalised like stored values
    std::optional<QString> m_lastWriteError;
};

} // namespace Platform
