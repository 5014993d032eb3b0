#pragma once

#include <QString>

#include <array>
#include <optional>

// The mode of a document window: the preview alone, editor beside preview, the editor alone.
enum class ReaderMode { read, split, source };

inline constexpr std::array<ReaderMode, 3> allReaderModes{ReaderMode::read, ReaderMode::split, ReaderMode::source};

// "Read", "Split", "Source".
QString rawValue(ReaderMode mode);
// Exactly one of the three raw values.
std::optional<ReaderMode> readerModeFromRawValue(const QString &raw);
