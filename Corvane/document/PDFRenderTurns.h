#pragma once

#include "foundation/CancellationToken.h"

#include <QCoroTask>
#include <QObject>

// The renders of one PDF preview take turns: a newer render starts once the one before it has
// ended (a superseded render ends at its next check and lets its off-screen page go), so one page
// is laid out at a time and the newest does not share the machine with the ones it replaced.
class PDFRenderTurns : public QObject {
    Q_OBJECT
public:
    // Returns once it is this render's turn; CancellationError when the token was cancelled
    // meanwhile. Every taken turn is given back with release().
    QCoro::Task<void> take(CancellationToken token);
    void release();

signals:
    void released();

private:
    bool m_busy = false;
};
