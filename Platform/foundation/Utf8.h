#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Platform {

// Strict UTF-8: absent when the bytes are not valid UTF-8 (a truncated final sequence included).
// A byte-order mark at the start is dropped.
std::optional<QString> decodeUtf8Strict(const QByteArray &bytes);

} // namespace Platform
