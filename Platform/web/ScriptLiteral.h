#pragma once

#include <QString>
#include <QStringView>

namespace Platform {

// Text from outside handed to a page script as data: a JSON string literal, which is also a
// JavaScript one, so nothing in the text can end the literal or become script.
class ScriptLiteral {
public:
    ScriptLiteral() = delete;
    static QString of(QStringView text);
    // Appends the literal to `out` (a multi-megabyte article is not copied once more).
    static void append(QString &out, QStringView text);
};

} // namespace Platform
