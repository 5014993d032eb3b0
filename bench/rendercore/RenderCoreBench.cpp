// Render time of the core's pipeline (Markdown text to the complete page, no web view) beside
// cmark-gfm's own parse and HTML render of the same text, and the size of the page.
#include "BenchSupport.h"
#include "CorvaneTypography.h"
#include "HTMLTemplate.h"
#include "MarkdownRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A note as people write them: front matter, headings, prose with emphasis and links, a task
// list, a table, code, a wikilink, an image beside it and a formula.
const char kNote[] = R"MD(---
type: note
status: draft
tags: [planning, release]
date: 2024-05-02
---
# Release planning

The next release brings *faster previews*, a **clearer outline** and [[Export settings|new export options]].
See the [changelog](changelog.md) for what came before.

## Goals

- Ship the preview improvements
- [x] Measure render time on large notes
- [ ] Update the sample document

1. Freeze features
2. Test on the three supported desktops
3. Tag and publish

## Numbers

| Area | Before | After |
|:-----|-------:|------:|
| Typical note | 40 ms | 12 ms |
| Large note | 900 ms | 310 ms |

## Code

```cpp
QString render(const QString &markdown) {
    return MarkdownRenderer::render(markdown, "Note", RenderCustomization::none(), std::nullopt);
}
```

> Keep the pipeline free of state: every render starts afresh.

The energy estimate is $E = mc^2$, and the budget holds while $$\sum_{i=1}^{n} t_i \le 150$$ milliseconds.

![Chart](chart.png)

### Open questions

Who owns the ~~old~~ renderer? What happens with `inline code` in headings?
)MD";

using Bench::cmarkParseAndRender;
using Bench::medianMs;

void measure(const char *name, const QString &markdown, const QUrl &source, int runs) {
    const RenderCustomization reader = CorvaneTypography::readerCustomization(RenderCustomization::none());
    const QByteArray utf8 = markdown.toUtf8();
    QString page;
    const double ours = medianMs(runs, [&] { page = MarkdownRenderer::render(markdown, QStringLiteral("Note"), reader, source); });
    QString body;
    const double stages = medianMs(runs, [&] { body = MarkdownRenderer::renderBody(markdown, source); });
    const double peer = medianMs(runs, [&] { cmarkParseAndRender(utf8); });
    std::printf("%s (%lld bytes of Markdown, median of %d runs)\n", name, static_cast<long long>(utf8.size()), runs);
    std::printf("  core pipeline, whole page:        %9.2f ms\n", ours);
    std::printf("  core pipeline, body only:         %9.2f ms\n", stages);
    std::printf("  cmark-gfm parse + HTML render:    %9.2f ms\n", peer);
    std::printf("  ratio whole page / cmark-gfm:     %9.1f\n", ours / peer);
    std::printf("  ratio body / cmark-gfm:           %9.1f\n", stages / peer);
    std::printf("  page size:                        %9lld bytes (body %lld bytes)\n\n",
                static_cast<long long>(page.toUtf8().size()), static_cast<long long>(body.toUtf8().size()));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QImage chart(640, 360, QImage::Format_RGB32);
    chart.fill(Qt::darkCyan);
    chart.save(dir.filePath(QStringLiteral("chart.png")), "PNG");
    const QUrl source = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Release planning.md")));

    const QString note = QString::fromUtf8(kNote);
    // About 1 MB: the note's body repeated; the image stays in the first copy only.
    QString section = note.mid(note.indexOf(QStringLiteral("# Release planning")));
    section.remove(QStringLiteral("![Chart](chart.png)\n"));
    QString large = note;
    while (large.toUtf8().size() < 1024 * 1024)
        large += QLatin1Char('\n') + section;

    measure("Typical note", note, source, 30);
    measure("1 MB document", large, source, 7);
    return 0;
}
