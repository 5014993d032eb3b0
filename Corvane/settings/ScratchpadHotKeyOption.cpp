/*
 * Maps the three hot key choices to their stored name, their display symbols, a Carbon modifier
 * mask and a Qt key sequence. Reading goes the other way by searching the list of cases for a
 * matching stored name. A new choice needs an entry in that list and in each switch.
 */
#include "settings/ScratchpadHotKeyOption.h"

namespace ScratchpadHotKeyOptions {

const QList<ScratchpadHotKeyOption> &allCases() {
    static const QList<ScratchpadHotKeyOption> cases = {ScratchpadHotKeyOption::commandShiftM,
                                                        ScratchpadHotKeyOption::commandOptionM,
                                                        ScratchpadHotKeyOption::controlOptionM};
    return cases;
}

QString rawValue(ScratchpadHotKeyOption option) {
    switch (option) {
    case ScratchpadHotKeyOption::commandShiftM:
        return QStringLiteral("commandShiftM");
    case ScratchpadHotKeyOption::commandOptionM:
        return QStringLiteral("commandOptionM");
    case ScratchpadHotKeyOption::controlOptionM:
        return QStringLiteral("controlOptionM");
    }
    // Reached only by a value outside the named cases, such as one cast from a number.
    return {};
}

std::optional<ScratchpadHotKeyOption> fromRawValue(const QString &raw) {
    // Searching through rawValue() keeps reading and writing on one set of names. The match is
    // exact, so "commandshiftm" finds nothing.
    for (ScratchpadHotKeyOption option : allCases()) {
        if (rawValue(option) == raw)
            return option;
    }
    return std::nullopt;
}

// No text and an unknown text both give commandShiftM, so callers always get a usable choice.
ScratchpadHotKeyOption fromText(const std::optional<QString> &text) {
    if (!text)
        return ScratchpadHotKeyOption::commandShiftM;
    return fromRawValue(*text).value_or(ScratchpadHotKeyOption::commandShiftM);
}

QString symbols(ScratchpadHotKeyOption option) {
    switch (option) {
    case ScratchpadHotKeyOption::commandShiftM:
        return QStringLiteral("⌘⇧M");
    case ScratchpadHotKeyOption::commandOptionM:
        return QStringLiteral("⌘⌥M");
    case ScratchpadHotKeyOption::controlOptionM:
        return QStringLiteral("⌃⌥M");
    }
    return {};
}

// Each mask is the sum of two modifier bits: 0x300 and 0x900 share the command bit 0x100, and
// 0x900 and 0x1800 share the option bit 0x800.
std::uint32_t carbonModifiers(ScratchpadHotKeyOption option) {
    switch (option) {
    case ScratchpadHotKeyOption::commandShiftM:
        return 0x300;
    case ScratchpadHotKeyOption::commandOptionM:
        return 0x900;
    case ScratchpadHotKeyOption::controlOptionM:
        return 0x1800;
    }
    return 0;
}

// On macOS Qt uses CTRL for the Command key and META for the Control key, so ⌃⌥M is written with
// META here.
QKeySequence keySequence(ScratchpadHotKeyOption option) {
    switch (option) {
    case ScratchpadHotKeyOption::commandShiftM:
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M);
    case ScratchpadHotKeyOption::commandOptionM:
        return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M);
    case ScratchpadHotKeyOption::controlOptionM:
        return QKeySequence(Qt::META | Qt::ALT | Qt::Key_M);
    }
    return {};
}

} // namespace ScratchpadHotKeyOptions
