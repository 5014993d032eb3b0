/*
 * Settings are held in memory as the encoded JSON members of one file and converted at the edges:
 * a new value passes through encode before it is kept, and a read passes through decode before a
 * typed getter looks at it. The typed getters go through objectForKey, which falls back to the
 * registered values when a key has no decodable stored one. A change updates the memory first,
 * then rewrites the whole file, then emits the signal, so a listener that reads back sees the new
 * value. The file is read at construction and on a test reset.
 */
#include "foundation/UserDefaults.h"

#include "foundation/AtomicFileWriter.h"
#include "foundation/FileReadError.h"
#include "foundation/FileReader.h"
#include "foundation/FileWriteError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cmath>
#include <limits>

namespace Platform {

namespace {

// Integers up to 2^53 are exact as JSON numbers; larger ones are written as tagged text.
constexpr qint64 kExactJsonInteger = qint64(1) << 53;
// The outermost value has depth 0, so 257 nested levels pass and the next is refused. encode and
// decode share the limit, so nesting accepted on the way in can also be read back.
constexpr int kMaxDepth = 256;

// The tag spellings are part of the file format: changing one makes values already saved under the
// old spelling undecodable.
const QString kData = QStringLiteral("$data");
const QString kReal = QStringLiteral("$real");
const QString kDate = QStringLiteral("$date");
const QString kInt = QStringLiteral("$int");
const QString kDict = QStringLiteral("$dict");

QJsonValue tagged(const QString &tag, const QJsonValue &value) { return QJsonObject{{tag, value}}; }

QJsonValue encodeInteger(qint64 n) {
    // A double holds 9007199254740992 exactly but would round 9007199254740993 to it, so the
    // latter goes out as {"$int": "9007199254740993"}.
    if (n >= -kExactJsonInteger && n <= kExactJsonInteger)
        return QJsonValue(double(n));
    return tagged(kInt, QString::number(n));
}

// Tagged even when whole, because decode turns a plain 3.0 into the integer 3. JSON has no
// notation for NaN or infinity, so those become words under the same tag.
QJsonValue encodeReal(double d) {
    if (std::isnan(d))
        return tagged(kReal, QStringLiteral("nan"));
    if (std::isinf(d))
        return tagged(kReal, d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"));
    return tagged(kReal, d);
}

// Absent means the value, or something nested in it, has no stored form; a container is refused
// whole rather than stored with gaps.
std::optional<QJsonValue> encode(const QVariant &value, int depth) {
    if (depth > kMaxDepth)
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return encodeInteger(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const quint64 n = value.toULongLong();
        // 2^63 and above would turn negative in the cast to qint64, so they are refused instead.
        if (n > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return encodeInteger(qint64(n));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // A float is widened here and reads back as a double.
        return encodeReal(value.toDouble());
    case QMetaType::QByteArray:
        return tagged(kData, QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        if (!when.isValid())
            return std::nullopt;
        // The instant is kept, to the millisecond, but not the time zone it was given in: 12:00 at
        // UTC+2 is stored as 10:00Z.
        return tagged(kDate, when.toUTC().toString(Qt::ISODateWithMs));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray items;
        // A QStringList takes the same path, so it reads back as a QVariantList of strings.
        for (const QVariant &item : value.toList()) {
            auto encoded = encode(item, depth + 1);
            if (!encoded)
                return std::nullopt;
            items.append(*encoded);
        }
        return QJsonValue(items);
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QJsonObject members;
        // toMap puts a hash into key order too, and both kinds read back as a QVariantMap.
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            auto encoded = encode(it.value(), depth + 1);
            if (!encoded)
                return std::nullopt;
            members.insert(it.key(), *encoded);
        }
        // The wrapper keeps a caller's own keys apart from the tags: a map {"$date": "x"} is
        // stored as {"$dict": {"$date": "x"}} and comes back as a map.
        return tagged(kDict, members);
    }
    default:
        return std::nullopt;
    }
}

// The inverse of encode. The numbers it yields are qint64 or double and the containers
// QVariantList or QVariantMap, which is why the getters test for just those types. JSON null, an
// unknown tag or a malformed payload gives absent.
std::optional<QVariant> decode(const QJsonValue &json, int depth) {
    if (depth > kMaxDepth)
        return std::nullopt;
    switch (json.type()) {
    case QJsonValue::String:
        return QVariant(json.toString());
    case QJsonValue::Bool:
        return QVariant(json.toBool());
    case QJsonValue::Double: {
        // This store writes integers as plain numbers; a fraction (a hand-edited file) stays real.
        const double d = json.toDouble();
        // 5 becomes the integer 5 and 2.5 stays a double. The range test also keeps 1e300 a
        // double, since casting it to qint64 would be undefined.
        if (std::trunc(d) == d && std::fabs(d) <= double(kExactJsonInteger))
            return QVariant(qint64(d));
        return QVariant(d);
    }
    case QJsonValue::Array: {
        QVariantList items;
        for (const QJsonValue &item : json.toArray()) {
            auto decoded = decode(item, depth + 1);
            if (!decoded)
                return std::nullopt;
            items.append(*decoded);
        }
        return QVariant(items);
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        // The size is tested before begin() is read, as an empty object has no first member.
        if (object.size() != 1)
            return std::nullopt;
        const QString tag = object.begin().key();
        const QJsonValue inner = object.begin().value();
        if (tag == kData && inner.isString()) {
            // Stray characters make the value absent instead of yielding altered data.
            auto bytes = QByteArray::fromBase64Encoding(inner.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
            if (!bytes)
                return std::nullopt;
            return QVariant(*bytes);
        }
        if (tag == kReal) {
            if (inner.isDouble())
                return QVariant(inner.toDouble());
            const QString text = inner.toString();
            if (text == QLatin1String("nan"))
                return QVariant(std::numeric_limits<double>::quiet_NaN());
            if (text == QLatin1String("inf"))
                return QVariant(std::numeric_limits<double>::infinity());
            if (text == QLatin1String("-inf"))
                return QVariant(-std::numeric_limits<double>::infinity());
            return std::nullopt;
        }
        if (tag == kDate && inner.isString()) {
            const QDateTime when = QDateTime::fromString(inner.toString(), Qt::ISODateWithMs);
            if (!when.isValid())
                return std::nullopt;
            // A hand-edited date with an offset comes out in UTC like the others.
            return QVariant(when.toUTC());
        }
        if (tag == kInt && inner.isString()) {
            bool ok = false;
            const qint64 n = inner.toString().toLongLong(&ok);
            if (!ok)
                return std::nullopt;
            return QVariant(n);
        }
        if (tag == kDict && inner.isObject()) {
            QVariantMap members;
            const QJsonObject map = inner.toObject();
            for (auto it = map.begin(); it != map.end(); ++it) {
                auto decoded = decode(it.value(), depth + 1);
                // One undecodable member makes the whole map undecodable, as with arrays above.
                if (!decoded)
                    return std::nullopt;
                members.insert(it.key(), *decoded);
            }
            return QVariant(members);
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool isRemoval(const QVariant &value) {
    // A null of a concrete type is still a value: QVariant(QString()) has the type QString, so it
    // is stored as a text and does not remove the key.
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

// The leading number of a text, as NSString's integerValue and doubleValue read it.
QString leadingNumber(const QString &text, bool allowFraction) {
    // For "12.7px" the first pattern gives "12" and the second "12.7". When nothing matches, the
    // callers' conversion fails and they return 0.
    static const QRegularExpression integer(QStringLiteral("^\\s*([+-]?\\d+)"));
    static const QRegularExpression real(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    const auto match = (allowFraction ? real : integer).match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

void assertMainThread(const QObject *object) {
    // Compares with the thread the object belongs to; builds without assertions check nothing.
    Q_ASSERT(object->thread() == QThread::currentThread());
}

} // namespace

UserDefaults::UserDefaults(QString filePath, QObject *parent) : QObject(parent), m_filePath(std::move(filePath)) {
    load();
}

UserDefaults &UserDefaults::standard() {
    // Built on the first call, which fixes both the path and the owning thread. Qt forms this
    // location from the application and organisation names, so they must be set before that.
    static UserDefaults instance(defaultFilePath());
    return instance;
}

QString UserDefaults::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/defaults.json");
}

void UserDefaults::resetForTesting(const QString &filePath) {
    // The path must change before load, which reads from it. No signal tells listeners that the
    // values are gone.
    m_filePath = filePath;
    m_stored = QJsonObject();
    m_registered.clear();
    m_lastWriteError.reset();
    load();
}

// Leaves m_stored holding either the file's members or nothing. A file that cannot be read stays
// where it is; one that was read but is not a JSON object is moved aside.
void UserDefaults::load() {
    m_stored = QJsonObject();
    QByteArray bytes;
    try {
        bytes = FileReader::readBytes(m_filePath);
    } catch (const FileReadError &) {
        return; // none yet, or not a file we may read: start empty
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        m_stored = document.object();
        return;
    }
    // Keep what the user had: the next write would otherwise replace it. Each unreadable file
    // gets a name of its own (QFile::rename never replaces one), so earlier ones are kept too.
    const QString aside = m_filePath + QStringLiteral(".unreadable");
    // The names tried are the file name plus ".unreadable", then the same with "-2", "-3" and so
    // on, up to the first rename that succeeds.
    for (int n = 1; n <= 1000; ++n) {
        if (QFile::rename(m_filePath, n == 1 ? aside : aside + QLatin1Char('-') + QString::number(n)))
            break;
    }
}

void UserDefaults::write() {
    // On a first run the directory may not exist yet.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    try {
        AtomicFileWriter::write(m_filePath, QJsonDocument(m_stored).toJson(QJsonDocument::Indented));
        m_lastWriteError.reset();
    } catch (const FileWriteError &error) {
        // The last good file stays; an empty one would be set aside as unreadable at the next start.
        m_lastWriteError = error.errorDescription();
    }
}

// Repeated calls merge: a key given again takes the newer value, the others stay. A value encode
// refuses is skipped without notice.
void UserDefaults::registerDefaults(const QVariantMap &defaults) {
    assertMainThread(this);
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        // Normalised like a stored value, so a registered value reads back with the same types.
        const auto encoded = encode(it.value(), 0);
        if (!encoded)
            continue;
        // A QStringList thus becomes a QVariantList and an int a qint64, the types arrayForKey and
        // integerForKey look for.
        if (auto decoded = decode(*encoded, 0))
            m_registered.insert(it.key(), *decoded);
    }
}

QVariant UserDefaults::objectForKey(const QString &key) const {
    const auto stored = m_stored.constFind(key);
    if (stored != m_stored.constEnd()) {
        // A member that does not decode, such as one with an unknown tag, counts as missing, and
        // the registered value is used.
        if (auto decoded = decode(*stored, 0))
            return *decoded;
    }
    return m_registered.value(key);
}

bool UserDefaults::boolForKey(const QString &key) const {
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0;
    case QMetaType::QString: {
        const QString text = value.toString();
        // The whole text is compared, so " yes" with a leading space is false.
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
    }
    default:
        return false;
    }
}

std::optional<QString> UserDefaults::stringForKey(const QString &key) const {
    const QVariant value = objectForKey(key);
    // The type is tested first because QVariant::toString would turn the number 5 into "5".
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

qint64 UserDefaults::integerForKey(const QString &key) const {
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (std::isnan(d))
            return 0;
        // The literal rounds up to 2^63 as a double, the first value that does not fit. Both ends
        // are clamped because an out-of-range cast is undefined.
        if (d >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    case QMetaType::QString: {
        bool ok = false;
        // "42 items" gives 42; "abc" gives 0, and so does a number too long for qint64.
        const qint64 n = leadingNumber(value.toString(), false).toLongLong(&ok);
        return ok ? n : 0;
    }
    default:
        return 0;
    }
}

double UserDefaults::doubleForKey(const QString &key) const {
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return double(value.toLongLong());
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        // The C locale keeps the point as decimal separator whatever the user's settings: "1.5 cm"
        // gives 1.5.
        const double d = QLocale::c().toDouble(leadingNumber(value.toString(), true), &ok);
        return ok ? d : 0;
    }
    default:
        return 0;
    }
}

std::optional<QVariantList> UserDefaults::arrayForKey(const QString &key) const {
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

std::optional<QVariantMap> UserDefaults::dictionaryForKey(const QString &key) const {
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

std::optional<QByteArray> UserDefaults::dataForKey(const QString &key) const {
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

// A result of true says the value was accepted, not that it reached the disk; a failed file write
// shows in lastWriteError().
bool UserDefaults::setValue(const QString &key, const QVariant &value) {
    assertMainThread(this);
    if (isRemoval(value)) {
        removeObject(key);
        return true;
    }
    // Encoding comes before any change, so a refused value leaves the old one in place.
    const auto encoded = encode(value, 0);
    if (!encoded)
        return false;
    m_stored.insert(key, *encoded);
    write();
    emit changed(key);
    return true;
}

// Afterwards a registered value for the key shows through again. The file is rewritten and the
// signal sent even when the key was not stored.
void UserDefaults::removeObject(const QString &key) {
    assertMainThread(this);
    m_stored.remove(key);
    write();
    emit changed(key);
}

} // namespace Platform
