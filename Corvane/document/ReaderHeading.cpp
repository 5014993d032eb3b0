/*
 * Parses the script's answer strictly: one bad element rejects the whole list, so a caller never
 * gets part of an outline. An empty array is a valid answer and gives an empty list, which differs
 * from no value.
 */
#include "document/ReaderHeading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

std::optional<QList<ReaderHeading>> ReaderHeading::decodeList(const QVariant &value) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isArray())
        return std::nullopt;
    QList<ReaderHeading> headings;
    for (const QJsonValue &element : json.array()) {
        // For an element that is not an object this is an empty object, so the lookups are
        // harmless until the check below rejects it.
        const QJsonObject object = element.toObject();
        const QJsonValue id = object.value(QLatin1String("id"));
        const QJsonValue title = object.value(QLatin1String("title"));
        const QJsonValue level = object.value(QLatin1String("level"));
        if (!element.isObject() || !id.isString() || !title.isString() || !level.isDouble())
            return std::nullopt;
        const double number = level.toDouble();
        // JSON numbers arrive as doubles: 2.0 passes as level 2, 2.5 is refused.
        if (std::floor(number) != number)
            return std::nullopt;
        headings.append({id.toString(), title.toString(), static_cast<int>(number)});
    }
    return headings;
}
