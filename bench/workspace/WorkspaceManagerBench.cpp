// Workspace manager benchmark: opening a generated 10,000-note workspace through the manager
// (the time to its first published snapshot and the longest stall of the main thread while it
// opens), and a change in it to the updated snapshot; each side by side in the same run with
// the bare index build on the thread pool, the peer the manager's work is measured against.
//
//   bench-workspace-manager [--threads N] [--keep DIR] [--runs N]

#include "NoteFolder.h"
#include "foundation/Bookmark.h"
#include "foundation/UserDefaults.h"
#include "workspace/WorkspaceIndex.h"
#include "workspace/WorkspaceManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The longest gap between turns of the main thread's event loop while it runs: a 1 ms timer
// that notes how late each of its ticks comes.
class StallMeter {
public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_longest = std::max(m_longest, double(m_sinceTick.nsecsElapsed()) / 1e6);
            m_sinceTick.start();
        });
    }
    void start() {
        m_longest = 0;
        m_sinceTick.start();
        m_timer.start();
    }
    double stop() {
        m_timer.stop();
        return std::max(m_longest, double(m_sinceTick.nsecsElapsed()) / 1e6);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
};

// Runs the event loop until `done` holds.
template <typename Done>
void spinUntil(Done done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const NoteFolder::Options given = NoteFolder::options(app.arguments(), {});
    const int threads = given.threads, runs = given.runs;
    const QString keep = given.keep;
    QTemporaryDir scratch;
    const QString root = NoteFolder::prepare(scratch.path(), keep);
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    const QUrl rootURL = QUrl::fromLocalFile(root);
    Platform::UserDefaults defaults(scratch.filePath("defaults.json"));
    { WorkspaceIndex warm(rootURL); } // the page cache

    std::vector<double> bare, first, stall, change, changeBare, changeStall;
    for (int run = 0; run < runs; ++run) {
        // The peer: the index alone, built on the pool while the main thread waits.
        QElapsedTimer timer;
        timer.start();
        bool built = false;
        std::shared_ptr<const WorkspaceIndex> kept; // freed after the timing
        auto building = [&]() -> QCoro::Task<void> {
            auto task = WorkspaceIndex::build(rootURL);
            kept = co_await std::move(task);
            built = true;
        }();
        spinUntil([&] { return built; });
        bare.push_back(double(timer.nsecsElapsed()) / 1e6);
        kept.reset();

        // Through the manager, as the application opens its workspace.
        WorkspaceManager manager(defaults, QStringLiteral("KnowledgeWorkspaceBookmark"),
                                 Platform::Bookmark::standard());
        QObject context;
        int published = 0;
        double firstAt = 0;
        manager.updates(&context, [&](const WorkspaceSnapshot &s) {
            if (s.rootURL() && ++published == 1)
                firstAt = double(timer.nsecsElapsed()) / 1e6;
        });
        StallMeter meter;
        bool opened = false;
        meter.start();
        timer.start();
        auto opening = [&]() -> QCoro::Task<void> {
            auto task = manager.openWorkspace(rootURL);
            co_await std::move(task);
            opened = true;
        }();
        spinUntil([&] { return opened; });
        QCoreApplication::processEvents(); // what the open left queued
        stall.push_back(meter.stop());
        first.push_back(firstAt);

        // A change to the updated snapshot: the quiet period, then a whole re-index.
        const int before = published;
        meter.start();
        timer.start();
        QFile note(root + QStringLiteral("/bench-change-%1.md").arg(run));
        note.open(QIODevice::WriteOnly);
        note.write("# Changed\n");
        note.close();
        spinUntil([&] { return published > before; });
        change.push_back(double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();
        changeStall.push_back(meter.stop());
        changeBare.push_back(double(WorkspaceManager::refreshDelay.count()) + bare.back());
        QFile::remove(note.fileName());
        manager.closeWorkspace();
    }

    const double b = median(bare), f = median(first), c = median(change), cb = median(changeBare);
    std::printf("Workspace manager, %d notes, %d threads, median of %d\n", NoteFolder::noteCount + 1, threads, runs);
    std::printf("  open to first snapshot: %.1f ms; bare index build: %.1f ms; ratio %.3f\n", f, b, f / b);
    std::printf("  longest main-thread stall while opening: %.1f ms (worst of the runs %.1f ms; target 50 ms)\n",
                median(stall), *std::max_element(stall.begin(), stall.end()));
    std::printf("  change to updated snapshot: %.1f ms; quiet period + bare build: %.1f ms; ratio %.3f\n", c, cb,
                c / cb);
    std::printf("  longest main-thread stall from the change to its snapshot: %.1f ms (worst %.1f ms)\n",
                median(changeStall), *std::max_element(changeStall.begin(), changeStall.end()));
    return 0;
}
