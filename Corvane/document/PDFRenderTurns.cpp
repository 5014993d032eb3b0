/*
 * Waiters check again in a loop because one released() wakes them all, yet only one may take the
 * turn.
 */
#include "document/PDFRenderTurns.h"

#include <QCoroSignal>

QCoro::Task<void> PDFRenderTurns::take(CancellationToken token) {
    while (m_busy) {
        co_await qCoro(this, &PDFRenderTurns::released);
        token.checkCancelled();
    }
    token.checkCancelled();
    m_busy = true;
}

void PDFRenderTurns::release() {
    m_busy = false;
    emit released();
}
