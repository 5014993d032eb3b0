/*
 * Composes the save-failure sentence, with the reason in parentheses only when there is one.
 */
#include "foundation/FileWriteError.h"

#include <QFileInfo>

namespace Platform {

// The two-argument arg() fills both markers in one pass, so a "%2" inside a file name stays
// literal.
FileWriteError::FileWriteError(const QString &path, const QString &reason)
    : CorvaneError(reason.isEmpty()
                       ? QStringLiteral("The file “%1” couldn’t be saved.").arg(QFileInfo(path).fileName())
                       : QStringLiteral("The file “%1” couldn’t be saved. (%2)").arg(QFileInfo(path).fileName(), reason)),
      m_path(path), m_reason(reason) {}

FileWriteError::~FileWriteError() = default;

} // namespace Platform
