/*
 * Turns each error kind into the fixed message given to the base class; the kind itself is kept
 * for comparison.
 */
#include "workspace/WorkspaceIndexError.h"

namespace {

QString describe(WorkspaceIndexError::Kind kind) {
    switch (kind) {
    case WorkspaceIndexError::Kind::invalidDirectory:
        return QStringLiteral("Choose a valid workspace folder.");
    case WorkspaceIndexError::Kind::unreadableDirectory:
        // Breaks out to the final return, so a value matching no case still gets a message.
        break;
    }
    return QStringLiteral("The workspace folder could not be read.");
}

} // namespace

WorkspaceIndexError::WorkspaceIndexError(Kind kind) : CorvaneError(describe(kind)), m_kind(kind) {}
