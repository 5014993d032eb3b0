#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace Platform {

// Strict UTF-8: absent when the bytes are not valid UTF-8 (a truncated final sequence included).
// A byte-order mark at the start is dropped.
std::optional<QString> decodeUtf8Strict(const QByteArray &bytes);

// Strict UTF-8 of a piece of a text: as decodeUtf8Strict, but a leading U+FEFF is kept as a
// character.
std::optional<QString> decodeUtf8Piece(QByteArrayView bytes);

} // namespace Platform
