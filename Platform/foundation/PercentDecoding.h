#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace Platform {

// Removes the percent-encoding of a text, as Foundation's removingPercentEncoding does: absent
// for a "%" without two hexadecimal digits and for bytes that are not UTF-8. A leading U+FEFF
// stays a character.
std::optional<QString> percentDecoded(QStringView text);

} // namespace Platform
