/*
 * Converts modes to text and back, the way back comparing against rawValue() itself so the two
 * cannot drift apart; case counts, so "read" matches nothing.
 */
#include "document/ReaderMode.h"

QString rawValue(ReaderMode mode) {
    switch (mode) {
    case ReaderMode::read: return QStringLiteral("Read");
    case ReaderMode::split: return QStringLiteral("Split");
    case ReaderMode::source: return QStringLiteral("Source");
    }
    return {};
}

std::optional<ReaderMode> readerModeFromRawValue(const QString &raw) {
    for (ReaderMode mode : allReaderModes)
        if (rawValue(mode) == raw)
            return mode;
    return std::nullopt;
}
