#pragma once

// The generated workspace the workspace benchmarks share: 10,001 notes in 841 directories.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace NoteFolder {

inline const char *const words[] = {"plan", "budget", "review", "meeting", "design", "release", "notes", "team",
                             "quarterly", "roadmap", "draft", "client", "research", "summary", "idea", "task",
                             "project", "launch", "metric", "goal", "café", "résumé", "naïve", "über",
                             "schedule", "follow", "update", "risk", "owner", "scope"};
inline constexpr int noteCount = 10000;
inline constexpr int areaCount = 40;    // 40 areas × 20 folders + root = 801 directories
inline constexpr int folderCount = 20;

inline QString noteTitle(int i) { return QStringLiteral("Note %1").arg(i); }
inline QString notePath(int i) {
    return QStringLiteral("area-%1/topic-%2/note %3.md")
        .arg(i % areaCount, 2, 10, QChar('0'))
        .arg((i / areaCount) % folderCount, 2, 10, QChar('0'))
        .arg(i);
}

// About 2.7 KB per note: heading, tags, prose, links to other notes and to a hub.
inline QByteArray noteText(int i, QRandomGenerator &random) {
    QByteArray text = "# " + noteTitle(i).toUtf8() + "\n\n";
    text += "#project/" + QByteArray::number(i % 50) + " #" + words[i % 30] + "\n\n";
    for (int paragraph = 0; paragraph < 6; ++paragraph) {
        for (int w = 0; w < 60; ++w) {
            text += words[random.bounded(30)];
            text += (w % 12 == 11) ? ".\n" : " ";
        }
        if (paragraph == 2)
            text += "A quarterly budget line. ";
        text += "See [[" + noteTitle(random.bounded(noteCount)).toUtf8() + "]] and [next](" +
                QFileInfo(notePath((i + 1) % noteCount)).fileName().toUtf8().replace(" ", "%20") + ").\n\n";
    }
    if (i % 10 == 0)
        text += "Back to [[Hub]].\n";
    if (i % 7 == 0)
        text += "```\ncode block #notatag\n```\n";
    return text;
}

inline void generate(const QString &root) {
    QRandomGenerator random(42);
    for (int i = 0; i < noteCount; ++i) {
        const QString path = root + '/' + notePath(i);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(noteText(i, random));
    }
    QFile hub(root + "/Hub.md");
    hub.open(QIODevice::WriteOnly);
    hub.write("# Hub\nEvery tenth note links here.\n");
}

// The folder a benchmark runs on: the kept one when given, else one below the scratch folder;
// generated unless it already holds the notes.
// The options the workspace benchmarks share: --threads N, --runs N and --keep DIR, each with
// the caller's default.
struct Options {
    int threads = 8;
    int runs = 7;
    QString keep;
};

inline Options options(const QStringList &args, Options defaults) {
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--threads")
            defaults.threads = args[i + 1].toInt();
        if (args[i] == "--runs")
            defaults.runs = args[i + 1].toInt();
        if (args[i] == "--keep")
            defaults.keep = args[i + 1];
    }
    return defaults;
}

inline QString prepare(const QString &scratch, const QString &keep) {
    const QString root = keep.isEmpty() ? scratch + "/notes" : keep;
    if (!QFileInfo::exists(root + "/Hub.md"))
        generate(root);
    return root;
}

} // namespace NoteFolder
