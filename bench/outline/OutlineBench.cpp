// The outline given a new list of 1,000 / 20,000 / 100,000 headings (one heading's title edited,
// as a keystroke in a long document does), side by side with a plain QListView over a
// QStringListModel of the same titles: the time to the first painted frame, the longest single
// stall of the event loop while the rest of the rows are laid out, and the time until all are.
//
//   bench-outline [--runs N]
#include "BenchSupport.h"
#include "document/ReaderControls.h"
#include "document/ReaderOutline.h"
#include "document/ReaderOutlineModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QList<ReaderHeading> headings(int count, int edit) {
    QList<ReaderHeading> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int level = 2 + i % 3;
        QString title = QStringLiteral("Section %1 of the working notes").arg(i + 1);
        if (i % 9 == 4)
            title += QStringLiteral(", with a title long enough to take a second line in the column");
        if (i == count / 2)
            title += QStringLiteral(" (edit %1)").arg(edit);
        out.append({QStringLiteral("section-%1").arg(i + 1), title, level});
    }
    return out;
}

struct Run {
    double firstFrame = 0, longestStall = 0, complete = 0;
};

// Delivers a new list and turns the event loop until the last row has its place, timing each turn.
Run measure(QListView *list, const std::function<void()> &deliver) {
    Run run;
    QElapsedTimer total;
    total.start();
    deliver();
    list->viewport()->repaint();
    run.firstFrame = total.nsecsElapsed() / 1e6;
    run.longestStall = run.firstFrame;
    QAbstractItemModel *model = list->model();
    const auto laidOut = [&] { return list->visualRect(model->index(model->rowCount() - 1, 0)).isValid(); };
    while (!laidOut()) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        run.longestStall = std::max(run.longestStall, turn.nsecsElapsed() / 1e6);
        if (total.elapsed() > 600000) {
            std::fprintf(stderr, "layout did not finish\n");
            break;
        }
    }
    run.complete = total.nsecsElapsed() / 1e6;
    return run;
}

Run medians(const std::vector<Run> &runs) {
    std::vector<double> a, b, c;
    for (const Run &r : runs) {
        a.push_back(r.firstFrame);
        b.push_back(r.longestStall);
        c.push_back(r.complete);
    }
    return {Bench::median(a), Bench::median(b), Bench::median(c)};
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    int runs = 5;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size())
        runs = std::max(1, args[at + 1].toInt());

    ReaderControls controls;
    ReaderOutline outline(&controls, [](const ReaderHeading &) {}, [] {});
    outline.resize(ReaderOutline::columnWidth, 760);
    outline.show();
    QStringListModel plainModel;
    QListView plain;
    plain.setModel(&plainModel);
    plain.setLayoutMode(QListView::Batched);
    plain.resize(ReaderOutline::columnWidth, 760);
    plain.show();
    QCoreApplication::processEvents();

    std::printf("%-8s %28s %28s %28s\n", "headings", "first frame ms (plain, x)", "longest stall ms (plain, x)",
                "all rows laid out ms (plain, x)");
    for (int count : {1000, 20000, 100000}) {
        std::vector<Run> ours, theirs;
        for (int i = 0; i < runs + 1; ++i) {
            const QList<ReaderHeading> list = headings(count, i);
            QStringList titles;
            titles.reserve(list.size());
            for (const ReaderHeading &h : list)
                titles.append(h.title);
            controls.setSelectedHeading(list.front().id);
            const Run a = measure(outline.list(), [&] { controls.setHeadings(list); });
            const Run b = measure(&plain, [&] { plainModel.setStringList(titles); });
            if (i == 0)
                continue; // warm-up
            ours.push_back(a);
            theirs.push_back(b);
        }
        const Run a = medians(ours), b = medians(theirs);
        std::printf("%-8d %10.2f (%7.2f, %5.2f) %10.2f (%7.2f, %5.2f) %10.1f (%7.1f, %5.2f)\n", count, a.firstFrame,
                    b.firstFrame, a.firstFrame / b.firstFrame, a.longestStall, b.longestStall,
                    a.longestStall / b.longestStall, a.complete, b.complete, a.complete / b.complete);
    }
    return 0;
}
