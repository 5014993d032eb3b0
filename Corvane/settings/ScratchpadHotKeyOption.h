#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The three shortcuts the user can choose for the scratchpad. Raw values are the case names.
enum class ScratchpadHotKeyOption { commandShiftM, commandOptionM, controlOptionM };

namespace ScratchpadHotKeyOptions {

const QList<ScratchpadHotKeyOption> &allCases();
QString rawValue(ScratchpadHotKeyOption option);
// Only the exact raw values.
std::optional<ScratchpadHotKeyOption> fromRawValue(const QString &raw);
// Where a text must name an option: any other text (or none) is commandShiftM.
ScratchpadHotKeyOption fromText(const std::optional<QString> &text);
// The designed glyphs ("⌘⇧M"); views show keySequence() in the platform's notation instead.
QString symbols(ScratchpadHotKeyOption option);
// Carbon's modifier mask: command 0x100, shift 0x200, option 0x800, control 0x1000.
std::uint32_t carbonModifiers(ScratchpadHotKeyOption option);
// Command → Ctrl, Option → Alt, Control → Meta (the Super key).
QKeySequence keySequence(ScratchpadHotKeyOption option);
// The virtual key code all three use: the M key.
constexpr std::uint32_t kKeyCode = 46;

// The stored settings of the key: whether it is on, the chosen option's raw value, and the outcome
// of its last registration ("registered", "unavailable" or "off"), written by the hot-key manager.
inline const QString enabledKey = QStringLiteral("ScratchpadHotKeyEnabled");
inline const QString hotKeyKey = QStringLiteral("ScratchpadHotKey");
inline const QString statusKey = QStringLiteral("ScratchpadHotKeyRegistrationStatus");
// What the desktop said about the last registration (the key it bound, or why none is
// available), where it said anything; absent otherwise.
inline const QString reportKey = QStringLiteral("ScratchpadHotKeyRegistrationReport");

} // namespace ScratchpadHotKeyOptions
