#include "HiddenNames.h"

#include <QLabel>
#include <QTextDocument>
#include <QWidget>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace TestSupport {

namespace {

// A path inside an attribute of a file name: a name cannot hold "/", an entity can.
QString asEntities(const QString &path) { return QString(path).replace(QLatin1Char('/'), QStringLiteral("&#47;")); }

} // namespace

HiddenNames::HiddenNames() : m_fifo(m_dir.makeFifo(QStringLiteral("fifo"))) {
    m_names = {
        {"image of a FIFO", QStringLiteral("<img src=%1>.md").arg(asEntities(m_fifo))},
        {"image of /dev/zero", QStringLiteral("<img src=%1>.md").arg(asEntities(QStringLiteral("/dev/zero")))},
        {"bold tag", QStringLiteral("<b>Plans.md")}, // a name holds no "/": the tag stays open
        {"entity", QStringLiteral("Tom &amp; Jerry.md")},
        {"direction marks", QStringLiteral("report\u202Edm.exe\u202C\u200F.md")},
        {"newline", QStringLiteral("two\nlines.md")},
    };
    const QByteArray fifo = QFile::encodeName(m_fifo);
    // A probe, and the hang guard of the faulty road: a program that opens the FIFO to read blocks
    // until a writer comes; this thread is that writer (and its close is the reader's end of file),
    // so a fault is counted and fails its test instead of hanging it. It samples every 5 ms
    // because there is nothing to wait on: no event tells that a reader has opened the FIFO.
    m_watch = std::thread([this, fifo] {
        while (!m_stop.load()) {
            // Opening the writing end without blocking succeeds only while a reader has it open.
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++m_opens;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

HiddenNames::~HiddenNames() {
    m_stop = true;
    m_watch.join();
}

::testing::AssertionResult showsAsWritten(QWidget *root, const QString &text) {
    root->adjustSize();
    root->grab();
    QList<QLabel *> labels = root->findChildren<QLabel *>();
    if (auto *self = qobject_cast<QLabel *>(root))
        labels.prepend(self);
    int showing = 0;
    for (QLabel *label : labels) {
        if (!label->text().contains(text))
            continue;
        ++showing;
        label->minimumSizeHint();
        const bool plain = label->textFormat() == Qt::PlainText ||
                           (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
        if (!plain)
            return ::testing::AssertionFailure() << "label " << label->objectName().toStdString()
                                                 << " reads its text as HTML: " << label->text().toStdString();
    }
    if (showing == 0)
        return ::testing::AssertionFailure() << "no label shows " << text.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace TestSupport
