// The workspace window over 10,001 notes: a published snapshot to the repainted documents list,
// a keystroke in the query field to the repainted results (side by side with the index's own
// search of the same query, reporting what the window adds), and a whole drawing of the graph.
//
//   bench-workspace-window [--keep DIR] [--runs N]
#include "NoteFolder.h"
#include "OfficialWorkspaceUI/KnowledgeWorkspaceView.h"
#include "OfficialWorkspaceUI/WorkspaceDocumentList.h"
#include "OfficialWorkspaceUI/WorkspaceGraphCanvas.h"
#include "foundation/Bookmark.h"
#include "foundation/UserDefaults.h"
#include "workspace/WorkspaceManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The copy is sorted, so the caller's samples keep their order. With an even count it takes the
// upper of the two middle values: 8 samples give index 4, the fifth smallest. No samples give 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Goes through nanoseconds because elapsed() counts whole milliseconds: 1,500,000 ns become 1.5.
double ms(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

// There is no time limit: a condition that never holds keeps the program here.
template <typename Done>
void spinUntil(Done done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Lets the plain main function wait for a coroutine. A QCoro task starts at once, so one that
// finishes without suspending sets the flag before the loop is ever turned.
void await(QCoro::Task<void> task) {
    bool done = false;
    auto running = [&]() -> QCoro::Task<void> {
        co_await std::move(task);
        done = true;
    }();
    spinUntil([&] { return done; });
}

} // namespace

int main(int argc, char **argv) {
    // Must precede the QApplication, whose constructor picks the platform plugin. A value already
    // set wins, so the benchmark can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const NoteFolder::Options given = NoteFolder::options(app.arguments(), {.threads = 8, .runs = 11, .keep = {}});
    const int runs = given.runs;
    const QString keep = given.keep;
    // Removes its folder when destroyed, so it is declared before the manager and the view, which
    // then go first.
    QTemporaryDir scratch;
    const QString root = NoteFolder::prepare(scratch.path(), keep);
    Platform::UserDefaults defaults(scratch.filePath("defaults.json"));
    auto manager = std::make_shared<WorkspaceManager>(defaults, QStringLiteral("KnowledgeWorkspaceBookmark"),
                                                      Platform::Bookmark::standard());
    await(manager->openWorkspace(QUrl::fromLocalFile(root)));

    // Published before the view's own subscriber runs, then repainted after it.
    QElapsedTimer timer;
    QObject early;
    // Qt calls directly connected slots in the order they were connected. This one therefore has
    // to be connected before the view is constructed, and the one on `late` after it; swapped, the
    // view's own update would drop out of the measured span.
    QObject::connect(manager.get(), &KnowledgeWorkspaceProviding::snapshotPublished, &early,
                     [&] { timer.start(); });
    KnowledgeWorkspaceView view(manager, [](const QUrl &) {},
                                {Platform::FileDialogs::standard(), Platform::Alerts::standard(),
                                 Platform::RevealInFileManager::standard()});
    view.resize(1120, 720);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    // Found by object name, so a rename in the view has to be repeated here.
    auto *documents = view.findChild<WorkspaceDocumentList *>("workspaceDocumentsList");
    std::vector<double> snapshotToList;
    QObject late;
    QObject::connect(manager.get(), &KnowledgeWorkspaceProviding::snapshotPublished, &late, [&] {
        // repaint() paints before it returns, while update() would only queue the paint and leave
        // it out of the sample.
        documents->viewport()->repaint();
        snapshotToList.push_back(ms(timer));
    });
    // Each refresh is awaited before the next, so the shared timer belongs to one refresh at a
    // time.
    for (int run = 0; run < runs; ++run)
        await(manager->refresh());
    std::printf("notes: %lld\n", qlonglong(view.snapshot().documents().size()));
    std::printf("snapshot -> documents list repainted: median %.2f ms (max %.2f)\n", median(snapshotToList),
                *std::max_element(snapshotToList.begin(), snapshotToList.end()));

    // A keystroke completing each query; the index's search of the same query is the peer.
    view.setSelectedSection(KnowledgeWorkspaceView::Section::search);
    auto *field = view.findChild<QLineEdit *>("workspaceSearchField");
    auto *results = view.findChild<WorkspaceDocumentList *>("workspaceSearchList");
    // The escapes are the UTF-8 bytes of é. The last query occurs in no generated note.
    const char *queries[] = {"budget", "quarterly", "caf\xc3\xa9", "\"budget line\"", "title:note", "tag:project",
                             "path:area-01", "zzzq"};
    std::printf("%-16s %9s %9s %9s %7s\n", "query", "window", "search", "beyond", "rows");
    double worstBeyond = 0;
    for (const char *raw : queries) {
        const QString query = QString::fromUtf8(raw);
        (void)manager->search(query); // the cold first search makes its snippets
        std::vector<double> window, search;
        for (int run = 0; run < runs; ++run) {
            // Everything but the last character is set outside the timing: for "budget" the field
            // holds "budge" and the timed key adds "t". For the quoted phrase that key is the
            // closing quote.
            field->setText(query.chopped(1));
            QCoreApplication::processEvents();
            timer.start();
            // The line edit inserts the event's text, so no real key code is needed.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(query.back()));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(query.back()));
            // sendEvent delivers directly and the event loop does not turn before the sample, so
            // it holds just the work done inside the key handling and the repaint.
            QApplication::sendEvent(field, &press);
            QApplication::sendEvent(field, &release);
            results->viewport()->repaint();
            window.push_back(ms(timer));
            timer.start();
            // The result is held until the end of the pass, which keeps freeing it out of the
            // sample.
            const auto found = manager->search(query);
            search.push_back(ms(timer));
        }
        // A difference of two medians, not a median of differences: 5.0 and 3.5 ms give 1.5. It
        // can be negative, but the worst value starts at 0 and stays there then.
        const double beyond = median(window) - median(search);
        worstBeyond = std::max(worstBeyond, beyond);
        std::printf("%-16s %7.2fms %7.2fms %7.2fms %7lld\n", raw, median(window), median(search), beyond,
                    qlonglong(view.searchResults().size()));
    }
    std::printf("keystroke beyond the index: worst median %.2f ms (target <= 16 ms)\n", worstBeyond);

    view.setSelectedSection(KnowledgeWorkspaceView::Section::graph);
    auto *canvas = view.findChild<WorkspaceGraphCanvas *>("workspaceGraphCanvas");
    // An untimed drawing first, so that one-time work stays out of the samples.
    canvas->repaint();
    std::vector<double> draws;
    for (int run = 0; run < runs; ++run) {
        timer.start();
        canvas->repaint();
        draws.push_back(ms(timer));
    }
    std::printf("graph draw (%lld nodes, %lld edges): median %.2f ms (target <= 100 ms)\n",
                qlonglong(canvas->graph().nodes().size()), qlonglong(canvas->graph().edges().size()), median(draws));
    // The same canvas without its edges: the share of the nodes.
    WorkspaceGraphCanvas nodesOnly;
    nodesOnly.setGraph(WorkspaceGraph(canvas->graph().nodes(), {}));
    // Same nodes at the same size, so the gap to the median above is the cost of the edges.
    nodesOnly.resize(canvas->size());
    nodesOnly.show();
    (void)QTest::qWaitForWindowExposed(&nodesOnly);
    std::vector<double> nodeDraws;
    for (int run = 0; run < runs; ++run) {
        timer.start();
        nodesOnly.repaint();
        nodeDraws.push_back(ms(timer));
    }
    std::printf("  of which the nodes alone: median %.2f ms\n", median(nodeDraws));
    // Closed while the view, the timer and the samples used by the connected slots still exist.
    manager->closeWorkspace();
    return 0;
}
