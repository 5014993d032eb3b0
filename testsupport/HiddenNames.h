#pragma once

#include "TestSupport.h"

#include <QList>
#include <QString>

#include <atomic>
#include <thread>

class QWidget;

namespace TestSupport {

// File names that would be read as HTML by a label in Qt::AutoText: images naming a FIFO (whose
// open blocks until a writer comes) and /dev/zero (which never ends), tags, entities, direction
// marks and a newline. The FIFO is watched: every open of it for reading is counted and let go,
// so a fault shows as a count instead of a hang.
class HiddenNames {
public:
    struct Name {
        const char *label;
        QString name;
    };

    HiddenNames();
    ~HiddenNames();
    HiddenNames(const HiddenNames &) = delete;
    HiddenNames &operator=(const HiddenNames &) = delete;

    const QList<Name> &names() const { return m_names; }
    QString fifoPath() const { return m_fifo; }
    int fifoOpens() const { return m_opens.load(); }

private:
    ScratchDir m_dir;
    QString m_fifo;
    QList<Name> m_names;
    std::atomic<int> m_opens{0};
    std::atomic<bool> m_stop{false};
    std::thread m_watch;
};

// Lays out and paints the widget, then checks that every label below it showing the text shows
// it as written (plain text) and that at least one does.
::testing::AssertionResult showsAsWritten(QWidget *root, const QString &text);

} // namespace TestSupport
