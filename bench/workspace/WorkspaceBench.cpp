// Workspace index benchmark: builds the index of a generated 10,000-note folder and times
// queries of every kind, side by side with ripgrep over the same folder in the same run.
//
//   bench-workspace [--threads N] [--keep DIR]

#include "NoteFolder.h"
#include "workspace/WorkspaceIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F>
double timeMs(int runs, F f) {
    std::vector<double> samples;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        f();
        samples.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(samples);
}

// One ripgrep run: wall time of the whole process, and the number of output lines.
std::pair<double, int> ripgrep(const QStringList &arguments, int runs) {
    int lines = 0;
    const double ms = timeMs(runs, [&] {
        QProcess p;
        p.start("rg", arguments);
        p.waitForFinished(-1);
        lines = p.readAllStandardOutput().count('\n');
    });
    return {ms, lines};
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const NoteFolder::Options given = NoteFolder::options(app.arguments(), {});
    const int threads = given.threads;
    const QString keep = given.keep;
    QTemporaryDir scratch;
    const QString root = NoteFolder::prepare(scratch.path(), keep);
    QThreadPool::globalInstance()->setMaxThreadCount(threads);

    std::shared_ptr<const WorkspaceIndex> index;
    const QUrl rootURL = QUrl::fromLocalFile(root);
    index = std::make_shared<const WorkspaceIndex>(rootURL); // warms the page cache
    // Built indexes are kept until the timings end, so no run also times freeing the last one.
    std::vector<std::shared_ptr<const WorkspaceIndex>> built;
    const double build = timeMs(5, [&] { built.push_back(std::make_shared<const WorkspaceIndex>(rootURL)); });
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const double buildOne = timeMs(3, [&] { built.push_back(std::make_shared<const WorkspaceIndex>(rootURL)); });
    index = built.front();
    built.clear();
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    const auto rgFiles = ripgrep({"--files", "-j", QString::number(threads), root}, 5);

    std::printf("Workspace index, %lld documents, %lld references, %d threads (%d cores available)\n",
                (long long)index->snapshot().documents().size(), (long long)index->snapshot().graph().edges().size(),
                threads, QThread::idealThreadCount());
    std::printf("  build: %.1f ms (1 thread: %.1f ms); rg --files over the folder: %.1f ms\n\n", build, buildOne,
                rgFiles.first);

    struct Query {
        const char *name;
        QString query;
        QStringList rg; // the nearest ripgrep question
    };
    const QString j = QString::number(threads);
    const std::vector<Query> queries{
        {"free text", "budget", {"-l", "-i", "-F", "-j", j, "budget", root}},
        {"two words", "roadmap owner", {"-l", "-i", "-F", "-j", j, "roadmap", root}},
        {"phrase", "\"quarterly budget\"", {"-l", "-i", "-F", "-j", j, "quarterly budget", root}},
        {"rare word", "zyzzyva", {"-l", "-i", "-F", "-j", j, "zyzzyva", root}},
        {"accented", "cafe", {"-l", "-i", "-F", "-j", j, "café", root}},
        {"title:", "title:\"note 77\"", {"-l", "-i", "-j", j, "^# Note 77", root}},
        {"tag:", "tag:project/7", {"-l", "-i", "-F", "-j", j, "#project/7", root}},
        {"path:", "path:area-07", {"--files", "-j", j, "-g", "**/area-07/**", root}},
    };
    // The first search of a query makes the snippets of the lines it shows; typing the query
    // key by key shows the same lines again, as the repeated runs do.
    std::printf("  %-10s %-22s %8s %10s %10s %10s %8s\n", "query", "text", "results", "first ms", "index ms", "rg ms",
                "ratio");
    for (const auto &q : queries) {
        qsizetype results = 0;
        const double first = timeMs(1, [&] { results = index->search(q.query).size(); });
        const double ms = timeMs(21, [&] { results = index->search(q.query).size(); });
        const auto [rgMs, rgLines] = ripgrep(q.rg, 5);
        std::printf("  %-10s %-22s %8lld %10.2f %10.2f %10.2f %8.3f  (rg: %d files)\n", q.name, qPrintable(q.query),
                    (long long)results, first, ms, rgMs, ms / rgMs, rgLines);
    }
    const QUrl hub = QUrl::fromLocalFile(root + "/Hub.md");
    qsizetype backlinks = 0;
    const double backlinksMs = timeMs(21, [&] { backlinks = index->backlinks(hub).size(); });
    const auto [rgMs, rgLines] = ripgrep({"-l", "-F", "-j", j, "[[Hub]]", root}, 5);
    std::printf("  %-10s %-22s %8lld %10s %10.2f %10.2f %8.3f  (rg: %d files)\n", "backlinks", "Hub.md",
                (long long)backlinks, "", backlinksMs, rgMs, backlinksMs / rgMs, rgLines);
    return 0;
}
