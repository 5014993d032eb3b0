#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace Platform {

// Reads XML property lists (Info.plist and the bundles' .plist resources) into QVariant values:
//   <string> → QString, <integer> → qint64, <real> → double, <true/>/<false/> → bool,
//   <data> (base64) → QByteArray, <date> (ISO 8601, UTC) → QDateTime, <array> → QVariantList,
//   <dict> → QVariantMap.
// Only the XML form is read: binary ("bplist00") and old-style (OpenStep) property lists are
// rejected like any other malformed input. External entities are never resolved.
class PropertyList {
public:
    // The root value of a well-formed XML property list; absent for anything else.
    static std::optional<QVariant> parse(const QByteArray &bytes);
    // The root dictionary; absent when the data is malformed or its root is not a dictionary.
    static std::optional<QVariantMap> parseDictionary(const QByteArray &bytes);
    // Reads a regular file (never blocking) and parses its root dictionary; absent on any failure.
    static std::optional<QVariantMap> readDictionaryFile(const QString &path);
};

} // namespace Platform
