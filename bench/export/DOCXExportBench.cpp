// DOCX export time of Corvane's exporter against `pandoc -f gfm -t docx` on the same Markdown,
// for a document of about 15 KB and one of about 200 KB, in one run.

#include "BenchSupport.h"
#include "MarkdownRenderer.h"
#include "RenderCustomization.h"
#include "export/DOCXExporter.h"

#include <QApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// One section of a typical note: headings, emphasis, strike-out, code, links, a task list, a
// table and a code block.
QString section(int n) {
    // Every %1 takes the same number: section(3) puts 3 into the heading, the link targets and the
    // code sample. A percent sign followed by a digit, if added to this text, would be taken for a
    // place marker as well.
    return QStringLiteral(
               "## Section %1: release planning\n\n"
               "The **exporter** writes *emphasis*, ~~struck-out words~~ and `inline code` into Word; see the "
               "[design notes](https://example.com/notes/%1) or mail [the team](mailto:team@example.com).\n"
               "A second line of the same paragraph keeps the text realistic, with a little more prose about "
               "what the section covers and why it matters for the release.\n\n"
               "### Tasks\n\n"
               "- [x] Draft the outline for part %1\n"
               "- [ ] Review the tables and the code samples\n"
               "- [ ] Check every link\n\n"
               "| Format | Writer | Status |\n"
               "|:-------|:------:|-------:|\n"
               "| DOCX | our own ZIP code | done |\n"
               "| HTML | data URIs | done |\n"
               "| PDF | sliced pages | %1 |\n\n"
               "```swift\n"
               "let part = %1\n"
               "print(\"section \\(part)\")\n"
               "```\n\n"
               "> A short quotation closes the section, with a [local link](#section-%1).\n\n")
        .arg(n);
}

QString markdownOfAbout(qsizetype bytes) {
    QString text = QStringLiteral("# Release notes\n\nGenerated for the export benchmark.\n\n");
    // The size is checked in UTF-8 bytes before a section is added, so the result passes the
    // target by less than one section.
    for (int n = 1; text.toUtf8().size() < bytes; ++n)
        text += section(n);
    return text;
}

// Blocks the caller until the task is finished while the event loop keeps turning, so that events
// the task waits on still arrive.
void await(QCoro::Task<void> task) {
    QEventLoop loop;
    bool done = false;
    // Kept in a variable because the coroutine reaches its captures through the lambda object;
    // called as a temporary, it would leave them dangling after a suspension.
    auto runner = [&]() -> QCoro::Task<void> {
        co_await std::move(task);
        done = true;
        loop.quit();
    };
    auto running = runner();
    // A QCoro task starts running as soon as it is called. If it finishes without suspending, quit
    // has come before exec, where it does nothing, and the loop would then wait forever.
    if (!done)
        loop.exec();
}

struct Measured {
    double corvane;
    double pandoc;
    qint64 corvaneBytes;
    qint64 pandocBytes;
};

Measured measure(const QString &markdown, const QTemporaryDir &dir, int runs) {
    const QString source = dir.filePath(QStringLiteral("in.md"));
    {
        // The enclosing block closes the file, which flushes its buffer before pandoc reads it.
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write(markdown.toUtf8());
    }
    // The page the document window hands over: rendered for export, without a source URL.
    const QString html = MarkdownRenderer::render(markdown, QStringLiteral("in"), RenderCustomization::none(), std::nullopt);
    const QString ours = dir.filePath(QStringLiteral("corvane.docx"));
    const QString theirs = dir.filePath(QStringLiteral("pandoc.docx"));

    const auto corvane = [&] {
        // A new exporter per round, which has to outlive the export coroutine; it does, because
        // await returns after the export has finished.
        DOCXExporter exporter;
        ExportRequest request(html, RenderContext(std::nullopt, QStringLiteral("in"), RenderPurpose::docxExport),
                              QUrl::fromLocalFile(ours));
        auto exporting = exporter.exportDocument(std::move(request));
        await(std::move(exporting));
    };
    const auto pandoc = [&] {
        // Waits for pandoc to end, so the time includes its process start. The result is -2 if
        // pandoc cannot be started and -1 if it crashes; both end the benchmark, as there would be
        // nothing to compare with.
        const int exit = QProcess::execute(QStringLiteral("pandoc"),
                                           {QStringLiteral("-f"), QStringLiteral("gfm"), QStringLiteral("-t"),
                                            QStringLiteral("docx"), QStringLiteral("-o"), theirs, source});
        if (exit != 0) {
            std::fprintf(stderr, "pandoc failed (%d)\n", exit);
            std::exit(1);
        }
    };
    corvane(); // warm-up rounds, not counted
    pandoc();
    const double corvaneMs = Bench::medianMs(runs, corvane);
    const double pandocMs = Bench::medianMs(runs, pandoc);
    // The rounds write over the same two files, so the sizes come from the last one.
    return {corvaneMs, pandocMs, QFileInfo(ours).size(), QFileInfo(theirs).size()};
}

} // namespace

int main(int argc, char **argv) {
    // Set before QApplication, which picks its platform plugin as it is created; a value given by
    // the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and max lifts that to one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir dir;

    std::printf("DOCX export, median of %d runs each (pandoc %s)\n", runs,
                [] {
                    QProcess p;
                    p.start(QStringLiteral("pandoc"), {QStringLiteral("--version")});
                    p.waitForFinished();
                    // Second word of the first line; value() gives an empty array where one is
                    // missing, so the version is then blank. `static` keeps the bytes alive for
                    // printf, which reads them after the lambda has returned.
                    static QByteArray v = p.readAllStandardOutput().split('\n').value(0).split(' ').value(1);
                    return v.constData();
                }());
    std::printf("%-10s %10s %14s %12s %10s %12s %12s\n", "document", "markdown", "corvane (ms)", "pandoc (ms)",
                "ratio", "corvane (B)", "pandoc (B)");
    for (qsizetype target : {qsizetype(15 * 1000), qsizetype(200 * 1000)}) {
        const QString markdown = markdownOfAbout(target);
        const Measured m = measure(markdown, dir, runs);
        // The label tests for the exact target 15000, so a changed size in the loop needs a
        // changed label here.
        std::printf("%-10s %9lldB %14.1f %12.1f %9.2fx %12lld %12lld\n", target == 15000 ? "15 KB" : "200 KB",
                    static_cast<long long>(markdown.toUtf8().size()), m.corvane, m.pandoc, m.pandoc / m.corvane,
                    static_cast<long long>(m.corvaneBytes), static_cast<long long>(m.pandocBytes));
    }
    std::printf("ratio = pandoc time / Corvane time (above 1: Corvane is faster)\n");
    return 0;
}
