/*
 * Supplies the user's text for a failed Word export, chosen from the kind when the error is built.
 */
#include "export/DOCXExportError.h"

namespace {
QString describe(DOCXExportError::Kind kind) {
    switch (kind) {
    case DOCXExportError::Kind::invalidHTML:
        return QStringLiteral("The rendered document could not be converted to Word format.");
    case DOCXExportError::Kind::documentTooLarge:
        return QStringLiteral("The Word document exceeded the supported archive size.");
    case DOCXExportError::Kind::archiveFailed:
        return QStringLiteral("The Word document archive could not be created.");
    }
    // Reached only by a value outside the enum. Leaving out a default label lets the compiler warn
    // when a new kind has no text.
    return {};
}
} // namespace

DOCXExportError::DOCXExportError(Kind kind) : CorvaneError(describe(kind)), m_kind(kind) {}
