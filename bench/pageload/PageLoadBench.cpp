// Time to show a rendered page (until the page reports itself rendered) through the page layer
// (PageLoader and the "corvane-page" scheme) beside the engine loading the very same bytes from
// a file, in one run, with the ratio of the two. Also the re-show of a small note in the same
// view, which is what every live-preview render does.
#include "BenchSupport.h"
#include "MarkdownRenderer.h"
#include "PageReadyMark.h"
#include "web/HardenedPage.h"
#include "web/PageLoader.h"
#include "web/PageProfile.h"
#include "web/PageRewrite.h"
#include "web/WebEngineSetup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char kNote[] = R"MD(# Release planning

The next release brings *faster previews*, a **clearer outline** and [new export options](export.md).
See the [changelog](changelog.md) for what came before.

- Ship the preview improvements
- [x] Measure render time on large notes
- [ ] Update the sample document

| Area | Before | After |
|:-----|-------:|------:|
| Typical note | 40 ms | 12 ms |
| Large note | 900 ms | 310 ms |

```cpp
int main() { return 0; }
```

> Keep the pipeline free of state: every render starts afresh.
)MD";

// Prose sections with lists, tables and code, repeated to about `bytes` of Markdown.
QString document(int bytes) {
    if (bytes <= 1200)
        return QString::fromUtf8(kNote);
    QString text;
    for (int section = 1; text.size() < bytes; ++section) {
        text += QStringLiteral("## Section %1\n\n").arg(section);
        text += QStringLiteral("Paragraph %1 with *emphasis*, **strong text**, `code` and a [link](page%1.md). "
                               "It goes on for a while so that lines wrap in the preview as real prose does.\n\n")
                    .arg(section);
        text += QStringLiteral("- first point of %1\n- second point\n- [x] a done task\n\n").arg(section);
        text += QStringLiteral("| Key | Value |\n|-----|------:|\n| a%1 | %1 |\n| b | 2 |\n\n").arg(section);
        text += QStringLiteral("```\nplain output line %1\n```\n\n").arg(section);
    }
    return text;
}

// One view, one page; a show starts a load and waits for the page's rendered mark. The page
// layer's view has the previewer's page; the file's a plain page of a plain off-the-record
// profile (the previewer's page admits only the loads of its own loader, and the shared
// profile's interceptor no main-frame file: load).
class Viewer {
public:
    explicit Viewer(bool pageLayer) {
        m_view = std::make_unique<QWebEngineView>();
        if (pageLayer) {
            m_hardened = new Platform::HardenedPage(Platform::PageProfile::shared(), m_view.get());
            m_page = m_hardened;
        } else {
            // A plain profile: the shared one's request interceptor admits no main-frame file: load.
            static QWebEngineProfile *const plain = new QWebEngineProfile(qApp);
            m_page = new QWebEnginePage(plain, m_view.get());
        }
        Bench::installReadyMark(m_page);
        m_view->setPage(m_page);
        m_view->resize(1000, 800);
        m_view->show();
        QObject::connect(m_page, &QWebEnginePage::titleChanged, m_page, [this](const QString &title) {
            if (title.startsWith(QLatin1String("ready:")) && m_loop)
                m_loop->quit();
        });
    }
    double showThroughPageLayer(const QString &html, const QString &folder) {
        return timed([&] { m_hardened->loader()->load(html, folder, Platform::PageAppearance::light); });
    }
    double showFromFile(const QString &path) {
        return timed([&] { m_page->load(QUrl::fromLocalFile(path)); });
    }

private:
    template <typename Start>
    double timed(Start start) {
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(300000, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        start();
        loop.exec();
        m_loop = nullptr;
        return timer.nsecsElapsed() / 1e6;
    }

    std::unique_ptr<QWebEngineView> m_view;
    Platform::HardenedPage *m_hardened = nullptr;
    QWebEnginePage *m_page;
    QEventLoop *m_loop = nullptr;
};

} // namespace

int main(int argc, char **argv) {
    Platform::prepareWebEngine();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path();

    struct Size {
        const char *label;
        int bytes;
        int runs;
    };
    const Size sizes[] = {{"1 KB note", 1000, 9}, {"20 KB note", 20'000, 7}, {"1 MB document", 1'000'000, 3},
                          {"4 MB document", 4'000'000, 3}};
    {
        // The loader's edits of a page: one pass straight into UTF-8, beside the policy edit, the
        // appearance edit and the conversion made one after the other.
        const QString html = MarkdownRenderer::render(document(1000), QStringLiteral("Bench"), RenderCustomization::none(),
                                                      std::nullopt);
        const Platform::PageRewrite::ForEngine edits{Platform::PageAppearance::dark, {}, {}};
        const double onePass = Bench::medianMs(15, [&] { (void)Platform::PageRewrite::forEngine(html, edits); });
        const double separate = Bench::medianMs(15, [&] {
            (void)Platform::PageRewrite::applyAppearance(Platform::PageRewrite::admitPageSchemeResources(html),
                                                         Platform::PageAppearance::dark)
                .toUtf8();
        });
        std::printf("page edits of a %lld KB page: one pass %.1f ms, separate edits and conversion %.1f ms\n\n",
                    (long long)html.size() / 1024, onePass, separate);
        std::fflush(stdout);
    }
    std::printf("%-16s %10s %14s %14s %8s\n", "document", "page KB", "page layer ms", "from file ms", "ratio");
    for (const Size &size : sizes) {
        const QString html = MarkdownRenderer::render(document(size.bytes), QStringLiteral("Bench"),
                                                      RenderCustomization::none(), std::nullopt);
        // The file holds exactly the bytes the page layer serves.
        const QByteArray served = Platform::PageRewrite::forEngine(html, {Platform::PageAppearance::light, {}, {}});
        const QString path = folder + QStringLiteral("/page.html");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(served) != served.size())
            return 1;
        file.close();
        std::vector<double> layer, fromFile;
        for (int run = 0; run < size.runs; ++run) {
            // A fresh view for each first show, the two ways taking turns.
            if (run % 2 == 0) {
                layer.push_back(Viewer(true).showThroughPageLayer(html, folder));
                fromFile.push_back(Viewer(false).showFromFile(path));
            } else {
                fromFile.push_back(Viewer(false).showFromFile(path));
                layer.push_back(Viewer(true).showThroughPageLayer(html, folder));
            }
        }
        const double l = Bench::median(layer), f = Bench::median(fromFile);
        std::printf("%-16s %10lld %14.0f %14.0f %7.2fx\n", size.label, (long long)served.size() / 1024, l, f, l / f);
        std::fflush(stdout);

        if (size.bytes == 1000) {
            // Showing the note again in a view that already shows it.
            Viewer layerView(true), fileView(false);
            layerView.showThroughPageLayer(html, folder);
            fileView.showFromFile(path);
            std::vector<double> again, againFile;
            for (int run = 0; run < 9; ++run) {
                again.push_back(layerView.showThroughPageLayer(html, folder));
                againFile.push_back(fileView.showFromFile(path));
            }
            const double a = Bench::median(again), af = Bench::median(againFile);
            std::printf("%-16s %10s %14.0f %14.0f %7.2fx\n", "1 KB re-show", "", a, af, a / af);
            std::fflush(stdout);
        }
    }
    return 0;
}
