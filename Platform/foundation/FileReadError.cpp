/*
 * Builds the user-facing sentence for a failed read once, at construction, and keeps the kind
 * beside it so that callers can branch without parsing text.
 */
#include "foundation/FileReadError.h"

#include <QFileInfo>

namespace Platform {

namespace {
QString describe(FileReadError::Kind kind, const QString &path) {
    const QString name = QFileInfo(path).fileName();
    switch (kind) {
    case FileReadError::Kind::notFound:
        return QStringLiteral("The file “%1” couldn’t be opened because there is no such file.").arg(name);
    case FileReadError::Kind::notRegularFile:
        return QStringLiteral("The file “%1” couldn’t be opened because it isn’t a regular file.").arg(name);
    case FileReadError::Kind::unreadable:
        return QStringLiteral("The file “%1” couldn’t be opened.").arg(name);
    case FileReadError::Kind::tooLarge:
        return QStringLiteral("The file “%1” couldn’t be opened because it is too large.").arg(name);
    case FileReadError::Kind::notUTF8:
        return QStringLiteral("The file “%1” couldn’t be opened using text encoding Unicode (UTF-8).").arg(name);
    }
    // Reached only for a value outside the enumeration; without a default label, compilers can
    // warn when a new kind has no case.
    return {};
}
} // namespace

// describe() works on the parameters because the base class is constructed before m_kind and
// m_path.
FileReadError::FileReadError(Kind kind, const QString &path)
    : CorvaneError(describe(kind, path)), m_kind(kind), m_path(path) {}

FileReadError::~FileReadError() = default;

} // namespace Platform
