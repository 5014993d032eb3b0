// Page count, time and whole code lines of a long-code document (a configuration reference:
// 970 code lines, four in ten wider than the page) to PDF: the exporter as it is (code lines
// wrap on paper), the exporter with code lines kept unwrapped as before, and the engine's own
// paginated print of the same page, in the same run.
#include "BenchPdf.h"
#include "BenchSupport.h"
#include "BenchTask.h"
#include "HTMLTemplate.h"
#include "RenderCustomization.h"
#include "web/WebEngineSetup.h"


#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Options of a configuration reference, each with a long comment line and a default.
QStringList codeLines() {
    QStringList lines;
    for (int option = 0; lines.size() < 970; ++option) {
        lines << QStringLiteral("[section.option_%1]").arg(option);
        lines << QStringLiteral("# Sets how option %1 of the server behaves when the listener restarts while "
                                "clients hold open connections; see the chapter on reloads for details.").arg(option);
        lines << QStringLiteral("name_%1 = \"value\"   | type = string | scope = global | default = false").arg(option);
        lines << QStringLiteral("limit_%1 = %2").arg(option).arg(option * 7);
        lines << QString();
    }
    lines = lines.mid(0, 970);
    return lines;
}

QString document(const QStringList &lines, bool unwrapped) {
    QString body = QStringLiteral("<h1>Configuration reference</h1>\n");
    for (qsizetype i = 0; i < lines.size(); i += 97) {
        body += QStringLiteral("<h2>Part %1</h2>\n<p>The options of this part, with their defaults.</p>\n"
                               "<pre><code class=\"language-ini\">").arg(i / 97 + 1);
        body += lines.mid(i, 97).join(QLatin1Char('\n')).toHtmlEscaped();
        body += QStringLiteral("</code></pre>\n");
    }
    // As before: code lines on paper stay one line each and are clipped at the page's edge.
    if (unwrapped)
        body += QStringLiteral("<style>html body .markdown-body pre, html body .markdown-body pre code "
                               "{ white-space: pre !important; overflow-wrap: normal !important; }</style>");
    return HTMLTemplate::build(body, QStringLiteral("Reference"), RenderCustomization::none());
}


// Non-empty code lines found whole in pdftotext's text (blanks ignored).
int wholeLines(const QByteArray &pdf, const QStringList &lines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return -1;
    file.close();
    QProcess tool;
    // In layout order: text drawn in several runs on one line reads as that line.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!tool.waitForFinished(60000))
        return -1;
    QString text = QString::fromUtf8(tool.readAllStandardOutput());
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    int whole = 0;
    for (const QString &line : lines) {
        const QString compact = QString(line).remove(QRegularExpression(QStringLiteral("\\s")));
        if (!compact.isEmpty() && text.contains(compact))
            ++whole;
    }
    return whole;
}

struct Result {
    double ms = 0;
    int pages = 0;
    int whole = 0;
};

template <typename F>
Result measure(F &&render, const QString &html, const QStringList &lines) {
    QByteArray pdf;
    const double ms = Bench::medianMs(3, [&] { pdf = Bench::run(render(html)); });
    return Result{ms, Bench::pageCount(pdf), wholeLines(pdf, lines)};
}

} // namespace

int main(int argc, char **argv) {
    Platform::prepareWebEngine();
    QApplication app(argc, argv);
    const QStringList lines = codeLines();
    const int distinct = int(std::count_if(lines.cbegin(), lines.cend(), [](const QString &l) { return !l.isEmpty(); }));
    const QString wrapped = document(lines, false);
    const QString unwrapped = document(lines, true);

    // Warm-up: the first page of the process starts the engine's processes.
    Bench::run(Bench::exporterRender(wrapped));

    const Result after = measure(Bench::exporterRender, wrapped, lines);
    const Result before = measure(Bench::exporterRender, unwrapped, lines);
    const Result engine = measure(Bench::enginePrint, wrapped, lines);
    std::printf("%d code lines, %d of them not empty\n", int(lines.size()), distinct);
    std::printf("%-28s %10s %7s %12s %8s\n", "", "ms", "pages", "whole lines", "vs engine");
    const auto row = [&](const char *name, const Result &r) {
        std::printf("%-28s %10.0f %7d %12d %7.2fx\n", name, r.ms, r.pages, r.whole, r.ms / engine.ms);
    };
    row("exporter, lines wrap (now)", after);
    row("exporter, unwrapped (before)", before);
    row("engine's own print", engine);
    return 0;
}
