/*
 * Stores the new revision before emitting it, so directly connected slots find revision() already
 * updated.
 */
#include "NubrellExtensionRuntimeState.h"

void NubrellExtensionRuntimeState::setRevisionForTesting(quint64 revision) {
    m_revision = revision;
    emit revisionChanged(m_revision);
}

void NubrellExtensionRuntimeState::advance() {
    ++m_revision; // unsigned: 2^64 − 1 wraps to 0
    emit revisionChanged(m_revision);
}
