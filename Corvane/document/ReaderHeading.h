#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// One heading of a rendered page, as the outline lists it.
struct ReaderHeading {
    QString id;
    QString title;
    int level = 0;

    // The headings script's answer: a JSON array of {"id": text, "title": text, "level": integer}.
    // Absent when the value is not text or any element is not such an object.
    static std::optional<QList<ReaderHeading>> decodeList(const QVariant &value);

    friend bool operator==(const ReaderHeading &, const ReaderHeading &) = default;
};
