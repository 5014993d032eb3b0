// Runs the Markdown pipeline side by side with cmark-gfm's own parse + HTML render on the same
// generated documents and prints the times and their ratio; then times pathological inputs.
#include "BenchSupport.h"
#include "Frontmatter.h"
#include "HTMLTemplate.h"
#include "HeadingAnchors.h"
#include "MarkdownDocument.h"
#include "MarkdownHTMLFormatter.h"
#include "MarkdownRenderer.h"
#include "MarkdownWikilinkResolver.h"
#include "ProtectedMath.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Bench::CmarkParse;
using Bench::cmarkParseAndRender;
using Bench::medianMs;

// cmark-gfm's HTML renderer alone, on a tree parsed beforehand.
double cmarkRenderOnlyMs(const QByteArray &utf8, int runs) {
    // Parsed once outside the timed call, so the figure holds no parsing and can stand beside the
    // formatter's, which also starts from a parsed document.
    const CmarkParse parsed(utf8);
    return medianMs(runs, [&] { parsed.renderedLength(); });
}

// Adds whole numbered sections until the text reaches the target, so it overshoots by less than
// one section. The size counted is in UTF-16 units: the accented and Japanese letters make each
// section 6 bytes longer in UTF-8, which is why compare prints the real UTF-8 size.
QString generatedDocument(qsizetype targetBytes) {
    QString text = QStringLiteral("---\ntype: note\ntags: [bench, render]\nstatus: draft\n---\n");
    for (int i = 0; text.size() < targetBytes; ++i) {
        const QString n = QString::number(i);
        // The number makes headings, links and wikilink targets differ from section to section.
        // There is no dollar sign in the text, so for dollar formulas the mathematics stage is
        // timed on scanning alone.
        text += QStringLiteral("## Section ") + n + QStringLiteral(": \"Quotes\" & more\n\n") +
                QStringLiteral("Paragraph with *emphasis*, **strong**, `code <x>`, [a link](https://example.com/") + n +
                QStringLiteral("?a=1&b=2), [[Note ") + n + QStringLiteral("|its note]], ~~struck~~ and plain text that runs on\n"
                "for a second line. Don't -- it's only... a test; caf\u00E9 na\u00EFve \u65E5\u672C.\n\n"
                "- item one\n- [ ] open task\n- [x] done task\n  1. nested\n  2. second\n\n"
                "> A quote with **bold** and a [[Target]].\n\n"
                "| Left | Centre | Right |\n|:-----|:------:|------:|\n| a | b | c |\n| 1 | 2 | 3 |\n\n"
                "```js title=x\nconst value = ") + n + QStringLiteral(" < 2 && \"s\";\n```\n\n"
                "<div class=\"raw\">raw <b>html</b></div>\n\n![image](pictures/p") + n + QStringLiteral(".png \"title\")\n\n");
    }
    return text;
}

// Times the pipeline whole, then stage by stage, each stage fed with the result of the one before
// it. Stages must keep this order: front matter is split off first, wikilinks are rewritten before
// mathematics is protected, and the formatter needs both the parsed document and the ProtectedMath
// it came from.
void compare(const char *label, qsizetype bytes, int runs) {
    const QString markdown = generatedDocument(bytes);
    // Converted ahead of the timing, so cmark-gfm is not charged for turning UTF-16 into UTF-8.
    const QByteArray utf8 = markdown.toUtf8();
    const double cmark = medianMs(runs, [&] { cmarkParseAndRender(utf8); });
    const double body = medianMs(runs, [&] { MarkdownRenderer::renderBody(markdown, std::nullopt); });
    const double page = medianMs(runs, [&] {
        MarkdownRenderer::render(markdown, QStringLiteral("Bench"), RenderCustomization::none(), std::nullopt);
    });

    // Stage by stage, for the record.
    FrontmatterSplit split;
    // Declared outside the timed calls so that the last run's result is there for the next stage.
    QString rewritten, formatted;
    AnchoredHTML anchored;
    const double tSplit = medianMs(runs, [&] { split = splitFrontmatter(markdown); });
    const double tWiki = medianMs(runs, [&] { rewritten = rewriteWikilinks(split.body); });
    const double tMath = medianMs(runs, [&] { ProtectedMath math(rewritten); });
    // The timed object dies with each run, so one more is built here for the parse and format
    // stages; the document below is built again for the same reason.
    const ProtectedMath math(rewritten);
    const double tParse = medianMs(runs, [&] { MarkdownDocument document(math.markdown()); });
    const MarkdownDocument document(math.markdown());
    const double tFormat = medianMs(runs, [&] { formatted = MarkdownHTMLFormatter::format(document, math); });
    const double tAnchors = medianMs(runs, [&] { anchored = addHeadingAnchors(formatted); });
    // Joining the parts and making the front matter chips falls outside every timed stage, so the
    // stage figures need not add up to the body's time.
    const QString bodyHTML = frontmatterChipsHTML(split.frontmatter) + anchored.tableOfContents + anchored.html;
    const double tTemplate = medianMs(runs, [&] { HTMLTemplate::build(bodyHTML, QStringLiteral("Bench"), RenderCustomization::none()); });

    std::printf("%s document: %.2f MB of UTF-8, %d runs, median times\n", label, utf8.size() / 1e6, runs);
    std::printf("  cmark-gfm parse + cmark_render_html     %9.1f ms\n", cmark);
    std::printf("  pipeline up to the page body            %9.1f ms   ratio %.2fx\n", body, body / cmark);
    std::printf("  whole pipeline, page template included  %9.1f ms   ratio %.2fx\n", page, page / cmark);
    // Ratios are ours over cmark-gfm's: 30 ms against 20 ms prints 1.50x, and below 1 the pipeline
    // is the faster one.
    const double cmarkRender = cmarkRenderOnlyMs(utf8, runs);
    std::printf("    cmark_render_html alone %.1f ms against our formatter %.1f ms (ratio %.2fx)\n", cmarkRender, tFormat,
                tFormat / cmarkRender);
    std::printf("    stages: front matter %.1f, wikilinks %.1f, mathematics %.1f, parse %.1f, format %.1f, anchors+contents %.1f, "
                "template %.1f ms\n",
                tSplit, tWiki, tMath, tParse, tFormat, tAnchors, tTemplate);
}

// Reserves the full length up front, so building even the largest inputs does not reallocate as it
// grows. A count of 0 gives an empty string.
QString repeated(const QString &piece, int count) {
    QString s;
    s.reserve(piece.size() * count);
    for (int i = 0; i < count; ++i)
        s += piece;
    return s;
}

// Runs each measurement once and prints it without a verdict. The "our stages" figure is the body
// time minus a parse of the raw Markdown: 120 ms and 100 ms give 20 ms. It is an estimate, since
// the pipeline parses text that earlier stages have been through, and noise can push it below
// zero.
void pathological(const char *label, const QString &markdown) {
    const QByteArray utf8 = markdown.toUtf8();
    const double cmark = medianMs(1, [&] { cmarkParseAndRender(utf8); });
    const double body = medianMs(1, [&] { MarkdownRenderer::renderBody(markdown, std::nullopt); });
    const double parse = medianMs(1, [&] { MarkdownDocument document(markdown); });
    std::printf("  %-40s %6.2f MB  cmark-gfm %8.1f ms   pipeline body %8.1f ms (parse %8.1f, our stages %7.1f)\n", label,
                utf8.size() / 1e6, cmark, body, parse, body - parse);
}

void pathologicalCases() {
    std::printf("\nPathological inputs (one run each)\n");
    pathological("50,000 unclosed <!--", repeated(QStringLiteral("<!--"), 50000));
    // At the start of a line <!-- opens an HTML block; after text the same openers are inline, so
    // they take another path through the parser.
    pathological("50,000 unclosed <!-- after text", QStringLiteral("a ") + repeated(QStringLiteral("<!--"), 50000));
    pathological("100,000 x [", repeated(QStringLiteral("["), 100000));
    pathological("100,000 x [[ (wikilink opens)", repeated(QStringLiteral("[["), 100000));
    pathological("100,000 x *", repeated(QStringLiteral("*"), 100000));
    pathological("50,000 x \"*a \"", repeated(QStringLiteral("*a "), 50000));
    pathological("50,000 x \"[a](\"", repeated(QStringLiteral("[a]("), 50000));
    pathological("50,000 x \"![[\"", repeated(QStringLiteral("![["), 50000));
    pathological("10,000 nested block quotes", repeated(QStringLiteral("> "), 10000) + QStringLiteral("x"));
    {
        QString lists;
        // Each item is indented two columns more than the last, the width of the "- " marker, and
        // so nests inside it. The final item has 3,998 spaces before it, and the whole text comes
        // to about 4 MB.
        for (int i = 0; i < 2000; ++i)
            lists += QString(i * 2, QLatin1Char(' ')) + QStringLiteral("- x\n");
        pathological("2,000 nested list items", lists);
    }
    pathological("10,000 nested emphasis *(", repeated(QStringLiteral("*a **"), 10000));
    pathological("50,000 nested brackets [(", repeated(QStringLiteral("[("), 50000));
    // Body rows have a single cell, and GFM fills short rows up to the header's width: at 4,000
    // columns, 20 rows of four characters stand for 80,000 cells. Doubling the columns shows how
    // the time grows.
    for (int columns : {1000, 2000, 4000}) {
        const QString table = repeated(QStringLiteral("|a"), columns) + QStringLiteral("|\n") + repeated(QStringLiteral("|-"), columns) +
                              QStringLiteral("|\n") + repeated(QStringLiteral("|x|\n"), 20);
        // The pointer from qPrintable lasts only until this call ends, so the label must not be
        // kept.
        pathological(qPrintable(QStringLiteral("table of %1 columns x 20 rows").arg(columns)), table);
    }
    pathological("50,000 table header candidates", repeated(QStringLiteral("a|\n-|\n"), 50000));
    // Inputs aimed at the pipeline's own stages.
    pathological("50,000 unclosed raw <h2>", repeated(QStringLiteral("<h2>"), 50000));
    pathological("20,000 raw <h2> with < in the title", repeated(QStringLiteral("<h2>") + repeated(QStringLiteral("<a"), 20) + QStringLiteral("</h2>\n"), 20000));
    pathological("50,000 headings with one title", repeated(QStringLiteral("# Intro\n"), 50000));
    // The fences open and close in turn, so the first [[x]] lies in code, the second outside it,
    // and so on.
    pathological("10,000 backtick fence lines", repeated(QStringLiteral("```\n[[x]]\n"), 10000));
    pathological("front matter of 100,000 lines", QStringLiteral("---\n") + repeated(QStringLiteral("tags: [a, b, c]\n- d\n"), 50000) + QStringLiteral("---\n"));

    // The heading pattern as a regular expression, on the same unclosed starts the scanner meets.
    const QString unclosed = repeated(QStringLiteral("<h2>x "), 20000);
    // No heading here is closed, so the pattern never matches and the loop body never runs. From
    // each of the 20,000 starts the lazy .*? can search on to the end of 120,000 characters, so
    // the work grows with the square of the input.
    const double regex = medianMs(1, [&] {
        const QRegularExpression pattern(QStringLiteral("<h([1-6])>(.*?)</h\\1>"), QRegularExpression::DotMatchesEverythingOption);
        for (auto it = pattern.globalMatch(unclosed); it.hasNext();)
            it.next();
    });
    const double scanner = medianMs(1, [&] { addHeadingAnchors(unclosed); });
    std::printf("  20,000 unclosed <h2>: pattern <h([1-6])>(.*?)</h\\1> %.1f ms, our heading scanner %.1f ms\n", regex, scanner);
}

// Crafted inputs of about 300 KB that froze or flooded the older parser: each must give its body
// in under 0.5 s, and the table one a body under 10 MB.
void craftedCases() {
    constexpr int kSize = 300'000;
    // Rounds down to whole copies: the four characters of "a <?" are repeated 75,000 times.
    auto fill = [](const QString &piece) { return repeated(piece, kSize / int(piece.size())); };
    // Header and delimiter rows take 8,004 characters, which leaves room for 145,998 rows of "x".
    // Filled up to 2,000 columns they would make about 292 million cells, hence the size limit on
    // this case's body.
    QString table = repeated(QStringLiteral("|a"), 2000) + QStringLiteral("|\n") + repeated(QStringLiteral("|-"), 2000) +
                    QStringLiteral("|\n");
    table += repeated(QStringLiteral("x\n"), (kSize - int(table.size())) / 2);
    const QString wideHeader = repeated(QStringLiteral("|abc"), 40000) + QStringLiteral("|\n") +
                               repeated(QStringLiteral("|---"), 40000) + QStringLiteral("|\n");
    struct Case {
        const char *label;
        QString markdown;
        // Upper bound on the HTML body in MB; 1e9 amounts to no bound, leaving only the time to
        // judge.
        double maxBodyMB;
    };
    const Case cases[] = {
        {"2,000 columns, short rows", table, 10},
        {"40,000-column header", wideHeader, 1e9},
        {"repeated \"a <?\"", fill(QStringLiteral("a <?")), 1e9},
        {"repeated \"![[]()\"", fill(QStringLiteral("![[]()")), 1e9},
        {"repeated \"\\\"'\"", fill(QStringLiteral("\"'")), 1e9},
    };
    std::printf("\nCrafted inputs (about 300 KB each; budget 500 ms, table body under 10 MB)\n");
    std::printf("  %-28s %8s %12s %14s %10s %6s\n", "input", "KB", "cmark-gfm ms", "pipeline ms", "body MB", "ok");
    for (const Case &c : cases) {
        const QByteArray utf8 = c.markdown.toUtf8();
        const double cmark = medianMs(3, [&] { cmarkParseAndRender(utf8); });
        QString out;
        const double body = medianMs(3, [&] { out = MarkdownRenderer::renderBody(c.markdown, std::nullopt); });
        const double mb = out.toUtf8().size() / 1e6;
        // Both limits are strict, so exactly 500 ms is a "NO". The verdict is only printed and
        // does not change the exit status.
        const bool ok = body < 500 && mb < c.maxBodyMB;
        std::printf("  %-28s %8lld %12.1f %14.1f %10.2f %6s\n", c.label, (long long)utf8.size() / 1000, cmark, body, mb,
                    ok ? "yes" : "NO");
    }
}

// Each form of mathematics (closed and unclosed, on one line and on many) at 64 KiB, 256 KiB and
// 1 MiB through the protection stage: each 4x input must take at most 5x the time, and 1 MiB under
// 0.5 s. The whole body pipeline and cmark-gfm alone are timed at 1 MiB beside it.
void mathematicsScaling() {
    struct Form {
        const char *label;
        QString piece;
    };
    // Mind the two levels of escaping: "\\\\(" in the source is two backslashes and a bracket in
    // the Markdown, while "\\[" is a single backslash, an ordinary Markdown escape.
    const Form forms[] = {
        {"\"$a$ \" on one line", QStringLiteral("$a$ ")},
        {"\"$a \" never closed", QStringLiteral("$a ")},
        {"\"$$a$$ \" on one line", QStringLiteral("$$a$$ ")},
        {"\"$$a \" never closed", QStringLiteral("$$a ")},
        {"\"\\\\(a\\\\) \" on one line", QStringLiteral("\\\\(a\\\\) ")},
        {"\"\\\\[a \" never closed", QStringLiteral("\\\\[a ")},
        {"\"\\\\(a \" never closed", QStringLiteral("\\\\(a ")},
        {"\"\\\\[a\\\\]\" a line each", QStringLiteral("\\\\[a\\\\]\n")},
        {"\"\\\\[ \" (escapes) on one line", QStringLiteral("\\[ ")},
        {"\"$`a \" backticks never closed", QStringLiteral("$`a ")},
        {"\"[[a|b[c]d]] $\" wikilinks", QStringLiteral("[[a|b[c]d]] $")},
        {"\"> $a$\" quoted lines", QStringLiteral("> $a$ \\\\(b\\\\)\n")},
    };
    std::printf("\nMathematics forms: the protection stage at 64 KiB, 256 KiB, 1 MiB (budget: 4x input <= 5x time, 1 MiB < 500 ms);\n"
                "then, at 1 MiB, the whole body pipeline and cmark-gfm's own parse + render of the same text\n");
    std::printf("  %-30s %9s %9s %9s %8s %8s %4s %11s %10s\n", "form", "64K ms", "256K ms", "1M ms", "256K/64K", "1M/256K", "ok",
                "body 1M ms", "cmark 1M ms");
    for (const Form &form : forms) {
        double ms[3] = {};
        int k = 0;
        // Outlives the loop so that the 1 MiB text, built last, serves the body and cmark-gfm
        // timings below.
        QString markdown;
        for (qsizetype bytes : {qsizetype(64) << 10, qsizetype(256) << 10, qsizetype(1) << 20}) {
            // The pieces are plain ASCII, so characters equal bytes. Whole copies only: "$$a$$ "
            // fits 10,922 times into 64 KiB, giving 65,532 bytes.
            markdown = repeated(form.piece, int(bytes / form.piece.size()));
            ms[k++] = medianMs(5, [&] { ProtectedMath math(markdown); });
        }
        const double body = medianMs(3, [&] { MarkdownRenderer::renderBody(markdown, std::nullopt); });
        const QByteArray utf8 = markdown.toUtf8();
        const double cmark = medianMs(3, [&] { cmarkParseAndRender(utf8); });
        // Below a tenth of a millisecond timer noise dominates any ratio.
        const double first = std::max(ms[0], 0.1);
        const double second = std::max(ms[1], 0.1);
        // Linear work takes 4x the time for 4x the input and quadratic work 16x, so a limit of 5
        // leaves some room for noise and still tells them apart. Times of 2, 9 and 40 ms pass with
        // ratios 4.50 and 4.44; 2, 32 and 512 ms fail. With the floor, 0.02 ms followed by 0.3 ms
        // counts as 3, not 15.
        const bool ok = ms[1] / first <= 5 && ms[2] / second <= 5 && ms[2] < 500;
        std::printf("  %-30s %9.2f %9.2f %9.2f %8.2f %8.2f %4s %11.1f %10.1f\n", form.label, ms[0], ms[1], ms[2], ms[1] / first,
                    ms[2] / second, ok ? "yes" : "NO", body, cmark);
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Only the first argument is looked at, and the view compares the text, not the pointers.
    // Anything else runs the full set.
    if (argc > 1 && QByteArrayView(argv[1]) == "--mathematics") {
        mathematicsScaling();
        return 0;
    }
    // The tenfold document gets a third of the runs, which keeps the total time down.
    compare("1 MB", 1'000'000, 9);
    compare("10 MB", 10'000'000, 3);
    pathologicalCases();
    craftedCases();
    mathematicsScaling();
    return 0;
}
