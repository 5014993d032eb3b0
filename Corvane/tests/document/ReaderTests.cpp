/*
 * Drives a document reader window from outside with Google Test, using real widgets, a real web
 * page and scratch files, while fakes record alerts, save panels, the clipboard, beeps and file
 * reveals. The ReaderTest fixture puts those fakes into one services object, builds the controller
 * from it, and tests then change the text, mode or size and compare the widgets with the state in
 * ReaderControls and the fakes' records. Page loads, exports and title confirmations end later
 * than the call that starts them, so tests poll for the outcome. Providers and the PDF renderer
 * sit in a process-wide registry, which the fixture clears around each test. Tests that question
 * the page open a document, show the window and wait for the page, in that order. The outline
 * rows, the outline list and the eliding label are also tested without the window.
 */
#include "CorvanePDFPreview/CorvanePDFPreview.h"
#include "CorvanePDFPreview/PDFDocumentArea.h"
#include "CorvaneTypography.h"
#include "NubrellExtensionRegistry.h"
#include "TestProvider.h"
#include "WebTestSupport.h"
#include "WidgetTestSupport.h"
#include "appearance/ApplicationPalette.h"
#include "document/DocumentLook.h"
#include "document/DocumentModel.h"
#include "document/ElidedLabel.h"
#include "document/ReaderControls.h"
#include "document/ReaderModeButton.h"
#include "document/ReaderOutline.h"
#include "document/ReaderOutlineModel.h"
#include "document/ReaderOutlineRow.h"
#include "document/ReaderStatus.h"
#include "document/ReaderToolbar.h"
#include "document/ReaderWindowViewController.h"
#include "document/SourceLineGutter.h"
#include "document/SourceTextView.h"
#include "document/SplitPaneHeader.h"
#include "document/TitleFlasher.h"
#include "export/HTMLExporter.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeClipboard.h"
#include "fakes/FakeFileDialogs.h"
#include "fakes/FakeRevealInFileManager.h"
#include "fakes/FakeSystemBeep.h"
#include "foundation/CancellationError.h"
#include "foundation/CorvaneError.h"
#include "foundation/UserDefaults.h"
#include "recents/RecentMarkdownStore.h"
#include "tests/support/DocumentTestServices.h"
#include "web/HardenedPage.h"
#include "web/PageLoader.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QFileInfo>
#include <QTimer>
#include <QCoroSignal>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QSignalSpy>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>

using TestSupport::runScript;
using TestSupport::waitUntil;

namespace {

// Writes no file: it keeps the requests it is sent and then finishes or fails at once. The
// extension given here ends up in the save panel's suggested name and decides the render purpose
// the tests expect.
class RecordingExporter final : public DocumentExporting {
public:
    RecordingExporter(QString extension, bool throws) : m_extension(std::move(extension)), m_throws(throws) {}
    ExportFormat format() const override {
        return ExportFormat(QStringLiteral("test.export"), QStringLiteral("Test Export"), m_extension,
                            QStringLiteral("text/plain"));
    }
    QCoro::Task<void> exportDocument(ExportRequest request) override {
        // Recorded before the throw, so a failed export still leaves one request behind. The
        // failure test uses this to tell an exporter that failed from one that was not reached.
        requests.push_back(request);
        if (m_throws)
            throw CorvaneError(QStringLiteral("The disk is full."));
        // This statement makes the body a coroutine, so the throw above is stored in the returned
        // task and comes out where the task is awaited, not at the call.
        co_return;
    }
    std::vector<ExportRequest> requests;

private:
    QString m_extension;
    bool m_throws;
};

// Keeps what a render was asked for and what it gave back. The four vectors grow together, so one
// index in pages, sources, presets and returned belongs to one render. The using-declaration keeps
// any other renderPDF overloads of the base visible, which the override would otherwise hide.
class RecordingPDFRenderer final : public PDFPreviewRendering {
public:
    using PDFPreviewRendering::renderPDF;
    QCoro::Task<QByteArray> renderPDF(QString html, std::optional<QUrl> sourceURL, PDFExportPreset preset) override {
        pages.push_back(html);
        sources.push_back(sourceURL);
        presets.push_back(preset);
        QByteArray pdf = onePagePDF();
        returned.push_back(pdf);
        co_return pdf;
    }
    // A real one-page PDF, so the preview view can show it.
    static QByteArray onePagePDF() {
        // The declaration order here matters: locals are destroyed in reverse, so the painter goes
        // before the writer, the writer before the buffer, and the buffer before the bytes it
        // points at.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
        painter.drawText(QRectF(0, 0, writer.width(), writer.height() / 4), Qt::AlignCenter, QStringLiteral("On paper"));
        // Ending the painter completes the PDF in the buffer. Bytes returned before this would
        // lack the end of the file, and a viewer could not open them.
        painter.end();
        return bytes;
    }
    std::vector<QString> pages;
    std::vector<std::optional<QUrl>> sources;
    std::vector<PDFExportPreset> presets;
    // What each render returned (the writer stamps its time into the file).
    std::vector<QByteArray> returned;
};

// Stands in for the PDF preview view: keeps what the window hands it.
class StandInPDFPreview : public QWidget {
public:
    // Nothing in this widget calls render or onBack. Both are public so that a test can run a
    // render, or go back, at the moment it chooses, for example after the text has been edited.
    StandInPDFPreview(QString title, DocumentServices::PDFRender render, std::function<void()> onBack)
        : title(std::move(title)), render(std::move(render)), onBack(std::move(onBack)) {
        setObjectName(QStringLiteral("pdfPreview"));
    }
    QString title;
    DocumentServices::PDFRender render;
    std::function<void()> onBack;
};

// Member order is part of the design. The store is built on defaults, and defaults on the settings
// folder, so they are declared in that order. The window comes after them all and is therefore
// destroyed first, taking the controller with it while the services, store and fakes still exist.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared here and again in TearDown, because a provider or renderer left by another test
        // would change what is rendered. One test below depends on starting with no PDF renderer.
        NubrellExtensionRegistry::reset();
        services.beep = beep;
        services.alerts = alerts;
        services.fileDialogs = dialogs;
        services.clipboard = clipboard;
        services.reveal = reveal;
        services.recents = &store;
        // The factory captures the fixture, which outlives the window that may call it. The widget
        // is created without a parent, so the controller that receives it has to place it and
        // later delete it.
        services.makePDFPreview = [this](const QString &title, DocumentServices::PDFRender render,
                                         std::function<void()> onBack) -> QWidget * {
            auto *preview = new StandInPDFPreview(title, std::move(render), std::move(onBack));
            previews.append(preview);
            return preview;
        };
        reader = new ReaderWindowViewController(services, nullptr);
        // QMainWindow takes ownership of its central widget, so the fixture's reader pointer is
        // for access and must not be deleted while the window still holds the widget.
        window.setCentralWidget(reader);
        window.setWindowTitle(QStringLiteral("Notes"));
    }
    void TearDown() override { NubrellExtensionRegistry::reset(); }

    // The default width is above the 900 pixels from which the outline is offered, so a test that
    // just calls show() in Read mode gets the outline as well.
    void show(QSize size = QSize(1280, 800)) { TestSupport::showOffscreen(window, size); }
    // Opens a real file as the window controller does.
    void open(const QString &name, const QByteArray &bytes) {
        // The path is remembered because later checks compare it with the exported source URL, the
        // window's file path and the bytes on disk after a save.
        path = dir.write(name, bytes);
        reader->split()->editorVC()->setDocumentText(DocumentText::read(path));
        reader->split()->editorVC()->setURL(QUrl::fromLocalFile(path));
    }
    // Looked up through reader on each call, so it follows a test that swaps in another
    // controller. It must not be called once a test has set reader to null.
    Platform::HardenedPage *page() const { return reader->split()->previewVC()->page(); }
    // Waits in two stages: first for a loaded page whose headings have reached the controls, then
    // for the page's own script state to leave 'rendering'. The document needs a heading that the
    // outline lists. A leading H1 is not one of them, so the documents waited for here also hold a
    // second-level heading, and without one this would time out.
    bool waitForPage() {
        return waitUntil([&] { return page()->loader()->mapping().generation() > 0 && !reader->controls()->headings().isEmpty(); }) &&
               TestSupport::waitForScript(page(), QStringLiteral("window.__nubrellRenderState.status !== 'rendering'"));
    }
    void settle() {
        // The first pass delivers pending show, hide and layout events, activate() then computes
        // the geometry at once, and the second pass delivers the resizes that result. Sizes read
        // after a single pass could still be the old ones.
        QApplication::processEvents();
        window.layout()->activate();
        QApplication::processEvents();
    }

    // The fakes are shared pointers because the services hold them too. An export still running
    // after its window is gone can then report to the same objects the test reads.
    std::shared_ptr<Platform::FakeSystemBeep> beep = std::make_shared<Platform::FakeSystemBeep>();
    std::shared_ptr<Platform::FakeAlerts> alerts = std::make_shared<Platform::FakeAlerts>();
    std::shared_ptr<Platform::FakeFileDialogs> dialogs = std::make_shared<Platform::FakeFileDialogs>();
    std::shared_ptr<Platform::FakeClipboard> clipboard = std::make_shared<Platform::FakeClipboard>();
    std::shared_ptr<Platform::FakeRevealInFileManager> reveal = std::make_shared<Platform::FakeRevealInFileManager>();
    TestSupport::ScratchDir settings;
    // The preferences live in a scratch folder, so recent documents recorded by a test stay out of
    // the user's own settings and no earlier entries show up in the checks.
    Platform::UserDefaults defaults{settings.filePath("defaults.json")};
    RecentMarkdownStore store{defaults, Platform::Bookmark::standard()};
    DocumentServices services = TestSupport::documentServices();
    // QPointer turns null when its widget is deleted. That is how tests see that leaving the
    // preview really destroyed it and did not merely hide it.
    QList<QPointer<StandInPDFPreview>> previews;
    TestSupport::ScratchDir dir;
    QString path;
    QMainWindow window;
    ReaderWindowViewController *reader = nullptr;
};

TEST_F(ReaderTest, EachModeShowsItsPanesAndKeepsTheDividersFraction) {
    open("Notes.md", "# Notes\n\n## One\n\ntext\n");
    show();
    struct Case {
        ReaderMode mode;
        bool editor, preview, chrome;
    };
    // Split and Read both occur twice, reached from different modes, so panes that were not
    // restored on the way back would show up. The chrome flag stands for the pane headers and the
    // line gutter, which belong to Split alone.
    const Case cases[] = {{ReaderMode::read, false, true, false},
                          {ReaderMode::split, true, true, true},
                          {ReaderMode::source, true, false, false},
                          {ReaderMode::split, true, true, true},
                          {ReaderMode::read, false, true, false}};
    SplitPreviewViewController *split = reader->split();
    for (const Case &c : cases) {
        reader->setMode(c.mode);
        settle();
        EXPECT_EQ(split->editorVC()->isVisible(), c.editor) << rawValue(c.mode).toStdString();
        EXPECT_EQ(split->previewVC()->isVisible(), c.preview) << rawValue(c.mode).toStdString();
        // The headers are checked by height, not by visibility: 57 pixels in Split and 0
        // otherwise, also for a header whose pane is hidden at that moment.
        EXPECT_EQ(split->editorVC()->header()->height(), c.chrome ? 57 : 0);
        EXPECT_EQ(split->previewVC()->header()->height(), c.chrome ? 57 : 0);
        EXPECT_EQ(split->editorVC()->gutter()->isVisible(), c.chrome);
        EXPECT_EQ(reader->controls()->mode(), c.mode);
    }
    // Split at the initial fraction, then a dragged divider survives a trip through Read.
    reader->setMode(ReaderMode::split);
    settle();
    const int width = split->splitter()->width();
    // The source pane starts with 0.4 of the splitter, rounded: a splitter 1280 pixels wide gives
    // 512. One pixel of tolerance covers the layout's own rounding.
    EXPECT_NEAR(split->editorVC()->width(), std::lround(0.4 * width), 1);
    // For 1280 pixels this asks for 640 and 639. QSplitter spreads any difference between the sum
    // and its real space over the panes, so the check after the round trip allows 2 pixels.
    split->splitter()->setSizes({width / 2, width - width / 2 - 1});
    settle();
    // There is no settle() between the two mode changes, so the fraction has to survive even when
    // Read never gets a layout pass of its own.
    reader->setMode(ReaderMode::read);
    reader->setMode(ReaderMode::split);
    settle();
    EXPECT_NEAR(split->editorVC()->width(), width / 2, 2);
    EXPECT_NEAR(split->sourceFraction(), 0.5, 0.01);
}

TEST_F(ReaderTest, ANewDocumentInSplitOpensAtTheFractionBeforeItIsShown) {
    // An empty document without a URL, put into Split before the window is shown. The splitter has
    // no final width at this point, so the 0.4 share has to be applied when the first real layout
    // happens.
    reader->split()->editorVC()->setText(QString());
    reader->split()->editorVC()->setURL(std::nullopt);
    reader->setMode(ReaderMode::split);
    show();
    settle();
    const int width = reader->split()->splitter()->width();
    EXPECT_NEAR(reader->split()->editorVC()->width(), std::lround(0.4 * width), 1);
}

TEST_F(ReaderTest, TheOutlineIsShownInReadModeInWideWindowsWhenWanted) {
    struct Step {
        const char *name;
        int width;
        ReaderMode mode;
        bool toggle;
        bool enabled, visible;
    };
    // The steps share one window and run in order, because the user's choice to close the outline
    // has to carry over. Enabled means Read mode and at least 900 pixels: 899 fails, 900 passes,
    // and Split fails even at 1200. Visible also requires that the outline has not been closed, so
    // after "closed" it stays away through Source and back in Read, until the second toggle
    // reopens it.
    const Step steps[] = {
        {"narrow", 899, ReaderMode::read, false, false, false},
        {"wide", 900, ReaderMode::read, false, true, true},
        {"split", 1200, ReaderMode::split, false, false, false},
        {"backToRead", 1200, ReaderMode::read, false, true, true},
        {"closed", 1200, ReaderMode::read, true, true, false},
        {"closedStaysAcrossModes", 1200, ReaderMode::source, false, false, false},
        {"closedInRead", 1200, ReaderMode::read, false, true, false},
        {"reopened", 1200, ReaderMode::read, true, true, true},
    };
    show(QSize(1200, 800));
    for (const Step &s : steps) {
        window.resize(s.width, 800);
        // The new width has to reach the reader before the mode is set and the outline toggled.
        // Otherwise the toggle would act on the enabled state of the previous width.
        settle();
        reader->setMode(s.mode);
        if (s.toggle)
            reader->toggleOutline();
        settle();
        // Guards the case itself: if a minimum size kept the window from shrinking to 899, the
        // threshold would not be tested at all.
        EXPECT_EQ(reader->width(), s.width) << s.name;
        EXPECT_EQ(reader->controls()->outlineEnabled(), s.enabled) << s.name;
        EXPECT_EQ(reader->controls()->outlineVisible(), s.visible) << s.name;
        EXPECT_EQ(reader->outline()->isVisible(), s.visible) << s.name;
        if (s.visible) {
            EXPECT_EQ(reader->outline()->width(), 255) << s.name;
        }
        // The toolbar offers "Show contents" exactly when the outline may be shown but is not.
        auto *toggle = reader->toolbar()->findChild<QWidget *>(QStringLiteral("showContents"));
        EXPECT_EQ(toggle->isVisible(), s.enabled && !s.visible) << s.name;
    }
}

TEST_F(ReaderTest, PickingAHeadingScrollsThePageToIt) {
    QByteArray markdown = "# Guide\n\n## Start\n\n";
    // Long filler between the headings puts them far apart, so a heading can reach the top of the
    // view only by scrolling.
    for (int i = 0; i < 80; ++i)
        markdown += "Paragraph " + QByteArray::number(i) + " of filler text.\n\n";
    markdown += "## Middle part\n\n";
    for (int i = 0; i < 80; ++i)
        markdown += "More filler " + QByteArray::number(i) + ".\n\n";
    // An id the document chose, holding quotes and a script ending.
    markdown += "<h2 id=\"odd'&quot;);document.title='owned';//\">Odd</h2>\n\n";
    // Text below the last heading matters as well: without it the page would end too soon for that
    // heading to scroll up to the top edge.
    for (int i = 0; i < 80; ++i)
        markdown += "Tail " + QByteArray::number(i) + ".\n\n";
    open("Guide.md", markdown);
    show();
    ASSERT_TRUE(waitForPage());
    ReaderOutlineModel *model = reader->outline()->model();
    QListView *list = reader->outline()->list();
    const QList<ReaderHeading> rows = model->headings();
    // The document yields three rows, "Start", "Middle part" and "Odd". The opening "# Guide" is
    // the page's title heading and is not listed.
    ASSERT_GE(rows.size(), 3);
    // After a render the first heading is selected.
    EXPECT_EQ(reader->controls()->selectedHeading(), rows.front().id);
    for (int k = 0; k < rows.size(); ++k) {
        const QString id = rows[k].id;
        const QModelIndex index = model->index(k);
        // The row must be inside the viewport before its rectangle is used. A click at the centre
        // of a row scrolled out of sight would miss it.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        EXPECT_EQ(reader->controls()->selectedHeading(), id);
        EXPECT_EQ(model->selectedRow(), k);
        // Finds the heading by position, not by id, since one id holds quotes that would break the
        // selector. The filter drops a leading H1, so index k names the same heading here as row k
        // does in the outline.
        const QString top = QStringLiteral(
            "[...document.querySelectorAll('article :is(h1,h2,h3,h4,h5,h6)[id]')]"
            ".filter((n,i) => n.tagName !== 'H1' || i !== 0)[%1].getBoundingClientRect().top").arg(k);
        // The scroll reaches the page after the click has returned, so the position is polled
        // until the heading is less than 2 pixels from the top.
        ASSERT_TRUE(waitUntil([&] { return qAbs(runScript(page(), top).toDouble()) < 2; })) << id.toStdString();
    }
    // Confirms that the quoted id came through rendering intact. If it had been dropped or
    // rewritten, the title check below would prove nothing.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const ReaderHeading &r) { return r.id.contains(QLatin1Char('\'')); }));
    // If the id were pasted into a script as plain text, its quote would end the string and the
    // assignment after it would run. An unchanged title shows that the id was handled as data.
    EXPECT_NE(runScript(page(), QStringLiteral("document.title")).toString(), QStringLiteral("owned"));
}

TEST_F(ReaderTest, TheZoomMenuSetsThePageZoom) {
    open("Zoom.md", "# Zoom\n\n## A\n");
    show();
    ASSERT_TRUE(waitForPage());
    QToolButton *menu = reader->status()->zoomMenu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->text(), QStringLiteral("100%"));
    const QList<QAction *> actions = menu->menu()->actions();
    ASSERT_EQ(actions.size(), 7);
    const int steps[] = {75, 90, 100, 110, 125, 150, 200};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(actions[i]->text(), QStringLiteral("%1%").arg(steps[i]));
        actions[i]->trigger();
        EXPECT_EQ(menu->text(), QStringLiteral("%1%").arg(steps[i]));
        EXPECT_DOUBLE_EQ(reader->split()->previewVC()->webView()->zoomFactor(), steps[i] / 100.0);
        // The page lays itself out in fewer CSS pixels as the zoom grows.
        const int viewWidth = reader->split()->previewVC()->webView()->width();
        // At 125 percent a view 1000 pixels wide should report 800 CSS pixels. The zoom reaches
        // the page's layout some time after the action, hence the polling, and 2 pixels allow for
        // rounding.
        EXPECT_TRUE(waitUntil([&] {
            return qAbs(runScript(page(), QStringLiteral("window.innerWidth")).toDouble() - viewWidth * 100.0 / steps[i]) <= 2;
        })) << steps[i];
    }
    // Source shows no page, so there is nothing to zoom and the menu has to go.
    reader->setMode(ReaderMode::source);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(ReaderTest, CopyHTMLPutsTheWholePlainPageOnTheClipboard) {
    // The picture really exists beside the document. The unchanged src checked below therefore
    // means that images are not inlined, not that the file could not be found.
    dir.write("pic.png", QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="));
    open("Notes.md", "# Notes\n\n![pic](pic.png)\n\nBody text.\n");
    // The provider's mark, "theme-test", does appear in exports. Installing it here makes its
    // absence from the copied page meaningful.
    NubrellExtensionRegistry::install({std::make_shared<TestProvider>(false)}, {});
    show();
    reader->split()->copyHTML();
    // The item is read right after copyHTML() with no waiting: the command renders the text itself
    // and does not depend on the preview page having loaded. The assertion comes first because the
    // next line dereferences the optional.
    ASSERT_TRUE(clipboard->item());
    const QString html = *clipboard->item()->html;
    // The same markup is offered as HTML and as plain text, so pasting into a plain text field
    // gives the source of the page.
    EXPECT_EQ(clipboard->item()->text, html);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html>"))) << html.left(40).toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Notes</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Body text.")));
    // No provider, no reader typography, no inlined image.
    EXPECT_FALSE(html.contains(QStringLiteral("theme-test")));
    EXPECT_FALSE(html.contains(CorvaneTypography::readerThemeCSS()));
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"pic.png\"")));
    EXPECT_EQ(TestSupport::shownTitle(window), QStringLiteral("✓ HTML Copied"));
    EXPECT_TRUE(waitUntil([&] { return TestSupport::shownTitle(window) == QStringLiteral("Notes"); }));
}

TEST_F(ReaderTest, ExportRendersPlainlyForTheFormatsPurpose) {
    open("Notes.md", "# Notes\n\n![pic](pic.png)\n");
    show();
    auto provider = std::make_shared<TestProvider>(false);
    NubrellExtensionRegistry::install({provider}, {});
    struct Case {
        QString extension;
        RenderPurpose purpose;
    };
    // The fakes keep their records from case to case, so n is the number of save panels and
    // reveals expected so far, not per case.
    int n = 0;
    // The purpose follows from the extension regardless of letter case: "PDF" gives pdfExport and
    // "Docx" gives docxExport. An extension without a purpose of its own, such as "txt", is
    // rendered as for HTML.
    for (const Case &c : {Case{"PDF", RenderPurpose::pdfExport}, Case{"Docx", RenderPurpose::docxExport},
                          Case{"html", RenderPurpose::htmlExport}, Case{"txt", RenderPurpose::htmlExport}}) {
        ++n;
        auto exporter = std::make_shared<RecordingExporter>(c.extension, false);
        reader->split()->exportUsing(exporter);
        ASSERT_EQ(dialogs->savePanels().size(), n);
        const Platform::SavePanelRequest request = dialogs->savePanels().back().request;
        EXPECT_EQ(request.title, QStringLiteral("Test Export"));
        // The suggested name joins the document's base name and the format's extension as spelled,
        // so the first case proposes "Notes.PDF".
        EXPECT_EQ(request.suggestedName, QStringLiteral("Notes.") + c.extension);
        EXPECT_EQ(request.directory, dir.path()) << "the document's folder";
        const QUrl destination = QUrl::fromLocalFile(dir.filePath(QStringLiteral("out.") + c.extension));
        // exportUsing() returns with the panel still open. The exporter is reached after this
        // answer, and asynchronously, so its request has to be waited for.
        ASSERT_TRUE(dialogs->chooseSave(destination));
        ASSERT_TRUE(waitUntil([&] { return !exporter->requests.empty(); }));
        const ExportRequest &sent = exporter->requests.front();
        EXPECT_EQ(sent.context(), RenderContext(QUrl::fromLocalFile(path), QStringLiteral("Notes"), c.purpose));
        EXPECT_EQ(sent.destinationURL(), destination);
        // Unlike Copy HTML, an export does apply the installed provider. The reader's own
        // typography is left out of both.
        EXPECT_TRUE(sent.html().contains(QStringLiteral("theme-test")));
        EXPECT_FALSE(sent.html().contains(CorvaneTypography::readerThemeCSS()));
        EXPECT_TRUE(sent.html().contains(QStringLiteral("src=\"pic.png\"")));
        // The reveal follows the exporter's successful return. RecordingExporter writes no file,
        // so this checks the URL passed on and not a file on disk.
        EXPECT_TRUE(waitUntil([&] { return reveal->revealed().size() == n; }));
        EXPECT_EQ(reveal->revealed().back(), QList<QUrl>{destination});
        EXPECT_EQ(TestSupport::shownTitle(window), QStringLiteral("✓ Exported"));
        // Lets the confirmation run out before the next case. Otherwise a title left from this
        // export could satisfy the check for the next one.
        ASSERT_TRUE(waitUntil([&] { return TestSupport::shownTitle(window) == QStringLiteral("Notes"); }));
    }
    EXPECT_TRUE(alerts->shown().isEmpty());
}

TEST_F(ReaderTest, ExportWithARealExporterWritesTheFile) {
    open("Notes.md", "# Notes\n\nExported body.\n");
    show();
    auto exporter = std::make_shared<HTMLExporter>();
    reader->split()->exportUsing(exporter);
    const QString destination = dir.filePath("Notes.html");
    ASSERT_TRUE(dialogs->chooseSave(QUrl::fromLocalFile(destination)));
    // The reveal serves as the sign of completion: it comes after the exporter is done, so the
    // file can be read from here on.
    ASSERT_TRUE(waitUntil([&] { return reveal->revealed().size() == 1; }));
    // Runs the external xmllint tool as an independent judge of the markup. It prints no document
    // and no warnings, so its error output, shown on failure, names the actual complaints.
    const auto lint = TestSupport::runTool(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"),
                                                                       QStringLiteral("--nowarning"), destination});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
    QFile file(destination);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    EXPECT_TRUE(html.contains("Exported body."));
    EXPECT_TRUE(html.contains("<title>Notes</title>"));
    EXPECT_TRUE(alerts->shown().isEmpty());
}

TEST_F(ReaderTest, AFailedExportShowsTheAlertAndRevealsNothing) {
    open("Notes.md", "# Notes\n");
    show();
    struct Case {
        const char *name;
        bool providerThrows;
        bool exporterThrows;
        QString details;
    };
    int n = 0;
    // The two failures occur at different stages. With "exporter" the page is rendered and the
    // exporter then throws, leaving one request. With "provider" the render itself throws, so the
    // exporter is not reached and has none. The user sees the same headline for both, with the
    // thrown message as its details.
    for (const Case &c : {Case{"exporter", false, true, "The disk is full."},
                          Case{"provider", true, false, "The theme's style sheet is missing."}}) {
        ++n;
        NubrellExtensionRegistry::install({std::make_shared<TestProvider>(c.providerThrows)}, {});
        auto exporter = std::make_shared<RecordingExporter>(QStringLiteral("html"), c.exporterThrows);
        reader->split()->exportUsing(exporter);
        ASSERT_TRUE(dialogs->chooseSave(QUrl::fromLocalFile(dir.filePath("out.html"))));
        ASSERT_TRUE(waitUntil([&] { return alerts->shown().size() == n; })) << c.name;
        EXPECT_EQ(alerts->shown().back().request.messageText, QStringLiteral("Unable to Export Document"));
        EXPECT_EQ(alerts->shown().back().request.informativeText, c.details);
        EXPECT_EQ(exporter->requests.size(), c.providerThrows ? 0u : 1u) << c.name;
        EXPECT_TRUE(reveal->revealed().isEmpty());
        // The title still reads as the document's name, so a failure does not flash the "✓
        // Exported" confirmation.
        EXPECT_EQ(TestSupport::shownTitle(window), QStringLiteral("Notes"));
    }
}

// The chrome's own controls clicked as a person clicks them: each reaches what it names (the
// callbacks the reader hands its toolbar, outline and status bar).
TEST_F(ReaderTest, TheChromesControlsDoWhatTheyName) {
    open("Doc.md", "# Doc\n\n## Part\n\nText\n");
    show(QSize(1200, 800));
    // The renderer has to be installed before the last click of this test: without one, the
    // exportPDF control would open no preview.
    NubrellExtensionRegistry::installPDFPreviewRenderer(std::make_shared<RecordingPDFRenderer>());
    // Finds a control by object name and clicks its centre. An ASSERT inside the lambda returns
    // from the lambda alone, so after a missing control the test is marked as failed but goes on
    // with the following lines.
    const auto click = [&](const char *name) {
        QWidget *control = reader->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        ASSERT_TRUE(control->isVisible()) << name;
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        settle();
    };
    // Read comes last on purpose, since the outline checks that follow need it. The object name is
    // "mode" plus the mode's raw value, for example "modeSplit".
    for (const ReaderMode mode : {ReaderMode::split, ReaderMode::source, ReaderMode::read}) {
        SCOPED_TRACE(rawValue(mode).toStdString());
        click(qPrintable(QStringLiteral("mode") + rawValue(mode)));
        EXPECT_EQ(reader->controls()->mode(), mode);
        EXPECT_EQ(reader->split()->editorVC()->isVisible(), mode != ReaderMode::read);
        EXPECT_EQ(reader->split()->previewVC()->isVisible(), mode != ReaderMode::source);
    }
    ASSERT_TRUE(reader->outline()->isVisible()); // Read, wide enough
    click("hideContents");
    EXPECT_FALSE(reader->outline()->isVisible());
    click("showContents");
    EXPECT_TRUE(reader->outline()->isVisible());
    // Find in Read searches the page; in Source, the Markdown.
    click("statusFind");
    ASSERT_EQ(alerts->shown().size(), 1);
    EXPECT_EQ(alerts->shown().back().request.messageText, QStringLiteral("Find in Markdown"));
    click("modeSource");
    click("statusFind");
    ASSERT_EQ(alerts->shown().size(), 2);
    EXPECT_EQ(alerts->shown().back().request.messageText, QStringLiteral("Find in Source"));
    click("exportPDF");
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(reader->controls()->showingPDF());
    EXPECT_TRUE(previews.front()->isVisible());
}

// Undo and redo in the source pane, from the keyboard: back at the saved text the window is clean
// again, past it edited again.
TEST_F(ReaderTest, UndoAndRedoBackToTheSavedTextMarkTheWindow) {
    open("Doc.md", "# Doc\n");
    show();
    reader->setMode(ReaderMode::source);
    settle();
    SourceTextView *text = reader->split()->editorVC()->textView();
    text->setFocus();
    // The saved text ends in a line break, so typing at the end adds a new last line and gives "#
    // Doc\nmore".
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, "more");
    EXPECT_TRUE(window.isWindowModified());
    QTest::keySequence(text, QKeySequence::Undo);
    EXPECT_EQ(reader->model()->text(), QStringLiteral("# Doc\n"));
    EXPECT_FALSE(window.isWindowModified());
    QTest::keySequence(text, QKeySequence::Redo);
    EXPECT_EQ(reader->model()->text(), QStringLiteral("# Doc\nmore"));
    EXPECT_TRUE(window.isWindowModified());
    // Saving moves the clean point to "# Doc\nmore". The undo that cleared the modified mark a
    // moment ago therefore sets it now, and redo clears it again.
    reader->split()->saveCurrentFile();
    ASSERT_TRUE(waitUntil([&] { return !window.isWindowModified(); }));
    QTest::keySequence(text, QKeySequence::Undo);
    EXPECT_TRUE(window.isWindowModified()) << "undo past the save is an edit";
    QTest::keySequence(text, QKeySequence::Redo);
    EXPECT_FALSE(window.isWindowModified());
}

TEST_F(ReaderTest, OverlappingConfirmationsEndWithTheDocumentsOwnTitle) {
    open("Notes.md", "# Notes\n");
    show();
    TitleFlasher *flasher = TitleFlasher::forWindow(&window);
    flasher->setDocumentTitle(QStringLiteral("Notes"));
    // A shorter confirmation than the real one, so the case waits less; the second command
    // comes once the first confirmation is past its half.
    SplitPreviewViewController *split = reader->split();
    split->saveCurrentFile();
    // Read directly after the save, so nearly the full time must be left. The margin of 100 ms
    // allows for the time the save itself takes.
    EXPECT_GT(flasher->remainingFlashMs(), TitleFlasher::flashMs - 100) << "a confirmation shows for 0.8 s";
    constexpr int duration = 400;
    flasher->setFlashDuration(std::chrono::milliseconds(duration)); // restarts the one showing
    ASSERT_TRUE(waitUntil([&] { return !flasher->isFlashing(); }));
    struct Case {
        const char *name;
        std::function<void()> first, second;
        QString during;
    };
    const Case cases[] = {
        {"twoSaves", [split] { split->saveCurrentFile(); }, [split] { split->saveCurrentFile(); }, "✓ Saved"},
        {"copyThenSave", [split] { split->copyHTML(); }, [split] { split->saveCurrentFile(); }, "✓ Saved"},
        {"saveThenCopy", [split] { split->saveCurrentFile(); }, [split] { split->copyHTML(); }, "✓ HTML Copied"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.first();
        ASSERT_TRUE(flasher->isFlashing());
        // With less than 200 of the 400 ms left, a second confirmation that merely ran on with the
        // first one's timer could not pass the check below, which wants more than 200 ms
        // remaining.
        ASSERT_TRUE(waitUntil([&] { return flasher->remainingFlashMs() < duration / 2; }));
        // Little time left is also true of a flash that has already ended, so this makes sure the
        // two confirmations really overlap.
        ASSERT_TRUE(flasher->isFlashing());
        c.second();
        EXPECT_EQ(TestSupport::shownTitle(window), c.during);
        // The second confirmation shows for its whole time, from its own start.
        EXPECT_GT(flasher->remainingFlashMs(), duration / 2);
        // Copy HTML during a confirmation titles the page with the document's title.
        if (QString(c.name) == QLatin1String("saveThenCopy")) {
            // The window title reads "✓ Saved" when Copy HTML runs. The page must take its title
            // from the document title the flasher keeps, not from what the window shows at that
            // moment.
            EXPECT_TRUE(clipboard->item()->html->contains(QStringLiteral("<title>Notes</title>")));
        }
        ASSERT_TRUE(waitUntil([&] { return !flasher->isFlashing(); }));
        EXPECT_EQ(TestSupport::shownTitle(window), QStringLiteral("Notes"));
    }
}

TEST_F(ReaderTest, HeadingChangesKeepASurvivingSelection) {
    show();
    ReaderControls *controls = reader->controls();
    SplitPreviewViewController *split = reader->split();
    struct Step {
        QList<ReaderHeading> headings;
        std::optional<QString> pickBefore;
        std::optional<QString> selected;
    };
    // Each step starts from the state the previous one left. First "a" is selected by default.
    // Then "b" is picked and survives the longer list. When "b" disappears, the selection falls
    // back to the first heading, "c". An empty list leaves no selection, and the next list starts
    // again at its first heading, "e".
    const Step steps[] = {
        {{{"a", "A", 2}, {"b", "B", 2}}, std::nullopt, QString("a")},
        {{{"a", "A", 2}, {"b", "B", 2}, {"c", "C", 3}}, QString("b"), QString("b")},
        {{{"c", "C", 3}, {"d", "D", 2}}, std::nullopt, QString("c")},
        {{}, std::nullopt, std::nullopt},
        {{{"e", "E", 4}}, std::nullopt, QString("e")},
    };
    for (const Step &s : steps) {
        // The pick is made before the new list arrives, so it has to name a heading of the
        // previous step's list.
        if (s.pickBefore)
            reader->selectHeading(*s.pickBefore);
        // The callback is called directly, in place of a rendered page, so the lists can be chosen
        // freely and need no waiting.
        split->onHeadingsChange(s.headings);
        EXPECT_EQ(controls->headings(), s.headings);
        EXPECT_EQ(controls->selectedHeading(), s.selected);
        const ReaderOutlineModel *model = reader->outline()->model();
        ASSERT_EQ(model->rowCount(), s.headings.size());
        EXPECT_EQ(reader->outline()->placeholder()->isVisible(), s.headings.isEmpty());
        for (int row = 0; row < model->rowCount(); ++row) {
            EXPECT_EQ(model->heading(row), s.headings[row]);
            // Compares an optional with a plain id: if nothing were selected this would be false
            // for the row. Going through the rows proves that the selected one is marked and the
            // others are not.
            EXPECT_EQ(model->index(row).data(ReaderOutlineModel::SelectedRole).toBool(), s.selected == s.headings[row].id);
        }
    }
}

TEST_F(ReaderTest, TheFileNameFollowsTheDocument) {
    show();
    EXPECT_EQ(reader->controls()->filename(), QStringLiteral("Untitled"));
    EXPECT_EQ(reader->outline()->footerText(), QStringLiteral("Unsaved document"));
    open("notes.md", "# N\n");
    EXPECT_EQ(reader->controls()->filename(), QStringLiteral("notes.md"));
    EXPECT_TRUE(reader->controls()->fileIsLocal());
    EXPECT_EQ(reader->outline()->footerText(), QStringLiteral("Local file"));
    EXPECT_EQ(reader->toolbar()->fileName()->text(), QStringLiteral("notes.md"));
    EXPECT_EQ(window.windowFilePath(), path);
    // The window's title drops the extension, while the toolbar and the controls show the full
    // file name.
    EXPECT_EQ(TestSupport::shownTitle(window), QStringLiteral("notes"));
    // A new document saved under a name takes it as its title.
    window.setWindowTitle(QStringLiteral("Untitled"));
    // The flasher keeps the document title separately from the window's, so both are set to
    // imitate a new document. Otherwise the old name would return after the next confirmation.
    TitleFlasher::forWindow(&window)->setDocumentTitle(QStringLiteral("Untitled"));
    reader->split()->editorVC()->setURL(std::nullopt);
    EXPECT_EQ(TestSupport::shownTitle(window), QStringLiteral("Untitled"));
    // Saving under a name gives the document a URL, and with it the title "Plans" and first place
    // among the recent files.
    reader->split()->editorVC()->saveAs(dir.filePath("Plans.md"));
    EXPECT_EQ(TestSupport::shownTitle(window), QStringLiteral("Plans"));
    EXPECT_EQ(store.urls().value(0), QUrl::fromLocalFile(dir.filePath("Plans.md")));
    reader->split()->copyHTML();
    EXPECT_TRUE(clipboard->item()->html->contains(QStringLiteral("<title>Plans</title>")));
}

TEST_F(ReaderTest, AnExportOutlivesItsWindow) {
    open("Notes.md", "# Notes\n\nKept.\n");
    show();
    // An exporter that finishes only when told.
    struct SlowExporter final : DocumentExporting {
        ExportFormat format() const override {
            return ExportFormat(QStringLiteral("test.slow"), QStringLiteral("Slow"), QStringLiteral("html"),
                                QStringLiteral("text/html"));
        }
        // The request is taken by value and so lives in the coroutine's frame. It stays valid
        // across the wait below, when the code that passed it in may be gone.
        QCoro::Task<void> exportDocument(ExportRequest request) override {
            started = true;
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(300);
            // The timer is a local of the coroutine and is kept alive while it is suspended. The
            // 300 ms pause leaves the test time to destroy the window while the export is under
            // way.
            co_await qCoro(&timer, &QTimer::timeout);
            QFile file(request.destinationURL().toLocalFile());
            if (file.open(QIODevice::WriteOnly))
                file.write(request.html().toUtf8());
        }
        bool started = false;
    };
    auto exporter = std::make_shared<SlowExporter>();
    reader->split()->exportUsing(exporter);
    const QString destination = dir.filePath("late.html");
    ASSERT_TRUE(dialogs->chooseSave(QUrl::fromLocalFile(destination)));
    // Waiting for the start matters: deleting the window before the exporter runs would test an
    // abandoned export instead of one in progress.
    ASSERT_TRUE(waitUntil([&] { return exporter->started; }));
    // Taking the widget out of the window passes ownership to the test, and deleting it destroys
    // the controller and its panes in the middle of the export. The pointer is then cleared
    // because the fixture's helpers go through it.
    delete window.takeCentralWidget();
    reader = nullptr;
    // The finished export still reveals its file through the shared service, although the pane
    // that started it no longer exists.
    ASSERT_TRUE(waitUntil([&] { return reveal->revealed().size() == 1; }));
    EXPECT_TRUE(QFileInfo(destination).isFile());
    EXPECT_TRUE(alerts->shown().isEmpty());
}

TEST_F(ReaderTest, ThePDFRenderClosureUsesTheFirstProviderAndPassesThePreset) {
    auto renderer = std::make_shared<RecordingPDFRenderer>();
    const QUrl source = QUrl::fromLocalFile(dir.filePath("Doc.md"));
    struct Case {
        const char *name;
        std::vector<std::shared_ptr<TestProvider>> providers;
        PDFExportPreset preset;
        bool themed;
        bool fails;
    };
    // In the case "first" the second provider would throw if it were asked, so success shows that
    // just the first one is used. In "throwing" the sole provider fails, so an error is expected
    // and no page.
    const Case cases[] = {
        {"none", {}, {PDFExportPreset::Paper::usLetter, PDFExportPreset::Margins::compact}, false, false},
        {"first", {std::make_shared<TestProvider>(false), std::make_shared<TestProvider>(true)},
         {PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard}, true, false},
        {"throwing", {std::make_shared<TestProvider>(true)}, {PDFExportPreset::Paper::a4, PDFExportPreset::Margins::compact},
         false, true},
    };
    for (const Case &c : cases) {
        NubrellExtensionRegistry::install({c.providers.begin(), c.providers.end()}, {});
        // One renderer serves the whole loop, so pages are counted relative to this value. A
        // failing case must leave the count as it was, a successful one must add exactly one.
        const size_t before = renderer->pages.size();
        // The closure comes from a static function and receives the title, source and text
        // directly, so this test needs no open document and no shown window.
        auto render = ReaderWindowViewController::pdfRender(QStringLiteral("Doc.md"), source,
                                                            QStringLiteral("# Doc\n\nPDF body\n"), renderer);
        if (c.fails) {
            EXPECT_THROW(TestSupport::await(render(c.preset, CancellationToken())), CorvaneError) << c.name;
            EXPECT_EQ(renderer->pages.size(), before) << c.name;
            continue;
        }
        const QByteArray pdf = TestSupport::await(render(c.preset, CancellationToken()));
        ASSERT_FALSE(renderer->returned.empty());
        // Compared with the recorded bytes because a freshly made PDF would differ: the writer
        // puts the time into the file.
        EXPECT_EQ(pdf, renderer->returned.back()) << c.name;
        ASSERT_EQ(renderer->pages.size(), before + 1) << c.name;
        const QString &page = renderer->pages.back();
        EXPECT_TRUE(renderer->presets.back() == c.preset) << c.name;
        EXPECT_EQ(renderer->sources.back(), source);
        // The title here is the name passed in, extension included, unlike an export, which titles
        // the page "Notes" for Notes.md.
        EXPECT_TRUE(page.contains(QStringLiteral("PDF body")));
        EXPECT_TRUE(page.contains(QStringLiteral("<title>Doc.md</title>")));
        EXPECT_TRUE(page.contains(CorvaneTypography::pdfThemeCSS())) << c.name;
        EXPECT_EQ(page.contains(QStringLiteral("theme-test")), c.themed) << c.name;
        if (!c.providers.empty()) {
            EXPECT_EQ(c.providers[0]->contexts.back(), RenderContext(source, QStringLiteral("Doc.md"), RenderPurpose::pdfExport));
        }
    }
}

TEST_F(ReaderTest, APDFRenderNoLongerWantedStopsBeforeThePage) {
    auto renderer = std::make_shared<RecordingPDFRenderer>();
    NubrellExtensionRegistry::install({std::make_shared<TestProvider>(false)}, {});
    auto render = ReaderWindowViewController::pdfRender(QStringLiteral("Doc.md"), std::nullopt, QStringLiteral("# Doc\n"), renderer);
    CancellationToken token;
    // Cancelled before the render starts. The closure must notice this and fail with
    // CancellationError, which is distinct from the CorvaneError of a failed render, before the
    // renderer gets a page.
    token.cancel();
    EXPECT_THROW(TestSupport::await(render({PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard}, token)),
                 CancellationError);
    EXPECT_TRUE(renderer->pages.empty());
}

TEST_F(ReaderTest, TheRealPDFPreviewIsHostedAndGoesBackOnEscape) {
    services.makePDFPreview = {};
    services.defaults = &defaults;
    auto *hosting = new ReaderWindowViewController(services, nullptr);
    // QMainWindow disposes of the central widget it replaces. That is why reader is pointed at the
    // new controller before open() and the other helpers use it.
    window.setCentralWidget(hosting);
    reader = hosting;
    open("Doc.md", "# Doc\n\nOn paper\n");
    show();
    auto renderer = std::make_shared<RecordingPDFRenderer>();
    NubrellExtensionRegistry::installPDFPreviewRenderer(renderer);
    reader->showPDFPreview();
    ASSERT_TRUE(reader->pdfHost());
    EXPECT_TRUE(qobject_cast<CorvanePDFPreview *>(reader->pdfHost()));
    // Shown, it asks for its first PDF at A4 with standard margins.
    ASSERT_TRUE(waitUntil([&] { return !renderer->presets.empty(); }));
    EXPECT_TRUE(renderer->presets.front() == PDFExportPreset(PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard));
    EXPECT_TRUE(renderer->pages.front().contains(QStringLiteral("On paper")));
    // The toolbar keeps only the document's name, with "PDF preview" beneath it.
    ASSERT_TRUE(waitUntil([&] { return static_cast<CorvanePDFPreview *>(reader->pdfHost())->documentArea() != nullptr; }));
    settle();
    const QImage shot = TestSupport::grab(window, QStringLiteral("pdf-preview"));
    // Samples a point 60 pixels in from the toolbar's right end. It has to show plain shell
    // colour, which proves that no control is painted at that spot during the preview.
    EXPECT_EQ(TestSupport::pixel(shot, reader->toolbar()->mapTo(&window, QPoint(reader->toolbar()->width() - 60, 29))),
              CorvaneAppearance::color(CorvaneAppearance::Role::shell));
    QPointer<QWidget> preview = reader->pdfHost();
    preview->setFocus();
    QTest::keyClick(preview, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] {
        // deleteLater() posts an event that plain event processing does not deliver here, as the
        // test runs outside a main event loop. It is sent explicitly, or the pointer would not
        // turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return preview.isNull();
    }));
    EXPECT_FALSE(reader->controls()->showingPDF());
    EXPECT_TRUE(reader->body()->isVisible());
}

TEST_F(ReaderTest, ThePDFPreviewTakesTheBodysPlaceUntilBack) {
    open("Doc.md", "# Doc\n\nFirst text\n");
    show();
    // Without a renderer there is no preview.
    reader->showPDFPreview();
    EXPECT_TRUE(previews.isEmpty());

    auto renderer = std::make_shared<RecordingPDFRenderer>();
    NubrellExtensionRegistry::installPDFPreviewRenderer(renderer);
    reader->setMode(ReaderMode::split);
    reader->showPDFPreview();
    // The second call, made while the preview is open, must change nothing. The assertion on one
    // preview covers both calls.
    reader->showPDFPreview();
    ASSERT_EQ(previews.size(), 1);
    StandInPDFPreview *preview = previews.front();
    EXPECT_EQ(preview->title, QStringLiteral("Doc.md"));
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(reader->body()->isVisible());
    EXPECT_FALSE(reader->status()->isVisible());
    EXPECT_TRUE(reader->controls()->showingPDF());
    EXPECT_TRUE(reader->toolbar()->isVisible());
    EXPECT_FALSE(reader->toolbar()->findChild<QWidget *>(QStringLiteral("modePicker"))->isVisible());
    EXPECT_FALSE(reader->toolbar()->findChild<QWidget *>(QStringLiteral("exportPDF"))->isVisible());

    // Edits after it opened do not reach it.
    reader->split()->editorVC()->setText(QStringLiteral("# Doc\n\nLater text\n"));
    // Runs the closure the window handed over. It holds the text as it was when the preview
    // opened, so the page still says "First text" although the editor has moved on.
    TestSupport::await(preview->render({PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard}, CancellationToken()));
    EXPECT_TRUE(renderer->pages.back().contains(QStringLiteral("First text")));
    EXPECT_EQ(renderer->sources.back(), QUrl::fromLocalFile(path));

    // Find does nothing while the preview covers the panes; Save and Copy HTML act on the text.
    reader->find();
    EXPECT_TRUE(alerts->shown().isEmpty());
    // Save and Copy HTML go by the editor's current text, the later one, and not by the snapshot
    // the open preview shows.
    reader->split()->saveCurrentFile();
    EXPECT_TRUE(waitUntil([&] { return TestSupport::shownTitle(window) == QStringLiteral("✓ Saved"); }));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("# Doc\n\nLater text\n"));
    reader->split()->copyHTML();
    EXPECT_TRUE(clipboard->item()->html->contains(QStringLiteral("Later text")));

    // Plays the part of the view's own way back. The controller then restores the body, the status
    // bar and Split, the mode in use before the preview.
    preview->onBack();
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return previews.front().isNull();
    }));
    EXPECT_FALSE(reader->controls()->showingPDF());
    EXPECT_TRUE(reader->body()->isVisible());
    EXPECT_TRUE(reader->status()->isVisible());
    EXPECT_EQ(reader->controls()->mode(), ReaderMode::split);
    EXPECT_TRUE(reader->split()->editorVC()->isVisible());

    // The next preview takes the edits.
    reader->showPDFPreview();
    ASSERT_EQ(previews.size(), 2);
    TestSupport::await(previews.back()->render({PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard}, CancellationToken()));
    EXPECT_TRUE(renderer->pages.back().contains(QStringLiteral("Later text")));
    // Leaves through the controller this time instead of the view's callback. Find then works
    // again straight away, and its alert is the first one of the whole test.
    reader->closePDFPreview();
    reader->find();
    EXPECT_EQ(alerts->shown().size(), 1);
}

} // namespace

namespace {

// The window as a person sees it, in each mode, light and dark: the chrome is painted from the
// appearance's roles and the page follows the same scheme.
class ReaderLookTest : public ReaderTest, public ::testing::WithParamInterface<Platform::PageAppearance> {};

TEST_P(ReaderLookTest, EveryModeIsPaintedInTheAppearancesRoles) {
    // Created before the document is opened and kept until the end of the test, so the widgets and
    // the page are both drawn in the requested appearance from the start.
    TestSupport::ForcedAppearance forced(GetParam());
    open("Release notes.md",
         "# Release notes\n\n## What is new\n\nA **live preview** beside the source, with `code` and a table.\n\n"
         "| Key | Value |\n|---|---|\n| Mode | Split |\n\n### Details\n\n```cpp\nint main() { return 0; }\n```\n\n"
         "## Fixed\n\n- Line endings are kept on save\n- The reading position survives an edit\n");
    show();
    ASSERT_TRUE(waitForPage());
    using Role = CorvaneAppearance::Role;
    for (ReaderMode mode : allReaderModes) {
        reader->setMode(mode);
        settle();
        if (mode != ReaderMode::source) {
            ASSERT_TRUE(TestSupport::waitForScript(page(), QStringLiteral("window.__nubrellRenderState.status !== 'rendering'")));
        }
        if (mode != ReaderMode::source) {
            // The page's ground as the page computes it; once the compositor shows the page, the
            // view shows that ground below the text, light or dark as the appearance is.
            const QStringList rgb = runScript(page(), QStringLiteral(
                "(function(){for (const e of [document.body, document.documentElement]) {"
                "const c = getComputedStyle(e).backgroundColor; if (c !== 'rgba(0, 0, 0, 0)') return c; }"
                "return ''; })()")).toString().remove(QRegularExpression(QStringLiteral("[^0-9,]"))).split(QLatin1Char(','));
            ASSERT_EQ(rgb.size(), 3);
            const QColor ground(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt());
            EXPECT_EQ(qGray(ground.rgb()) < 128, GetParam() == Platform::PageAppearance::dark) << ground.name().toStdString();
            QWidget *web = reader->split()->previewVC()->webView();
            // Horizontally centred and 8 pixels above the bottom edge, where the text of the
            // document does not get in the way of the page's background.
            const QPoint below = web->mapTo(&window, QPoint(web->width() / 2, web->height() - 8));
            // Grabs the window anew on each try, because the web view's picture appears later than
            // the script's answer.
            EXPECT_TRUE(waitUntil([&] { return TestSupport::pixel(window.grab().toImage(), below) == ground; }))
                << rawValue(mode).toStdString();
        }
        const QImage shot = TestSupport::grab(window, rawValue(mode).toLower() + QLatin1Char('-') +
                                                         TestSupport::appearanceName(GetParam()));
        // A point near the toolbar's top edge, left of its middle, chosen to hit the background
        // and not a control. The sampled points below are picked in the same way.
        const QPoint toolbarGround = reader->toolbar()->mapTo(&window, QPoint(reader->toolbar()->width() / 2 - 40, 6));
        EXPECT_EQ(TestSupport::pixel(shot, toolbarGround), CorvaneAppearance::color(Role::shell)) << rawValue(mode).toStdString();
        const QPoint statusGround = reader->status()->mapTo(&window, QPoint(reader->status()->width() / 2, 30));
        EXPECT_EQ(TestSupport::pixel(shot, statusGround), CorvaneAppearance::color(Role::shell));
        if (mode == ReaderMode::read) {
            const QPoint outlineGround = reader->outline()->mapTo(&window, QPoint(5, reader->outline()->height() / 2));
            EXPECT_EQ(TestSupport::pixel(shot, outlineGround), CorvaneAppearance::color(Role::rail));
        } else {
            // Below the last line of text, at the right edge of the source pane.
            SourceTextView *text = reader->split()->editorVC()->textView();
            const QPoint editorGround = text->mapTo(&window, QPoint(text->width() - 30, text->height() - 10));
            EXPECT_EQ(TestSupport::pixel(shot, editorGround), CorvaneAppearance::color(Role::rail)) << rawValue(mode).toStdString();
        }
    }
}

// The same checks run once in each appearance. The suffix of the test name comes from
// appearanceName(), and Google Test needs it to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Appearances, ReaderLookTest,
                         ::testing::Values(Platform::PageAppearance::light, Platform::PageAppearance::dark),
                         [](const auto &info) { return TestSupport::appearanceName(info.param).toStdString(); });

} // namespace

namespace {

TEST(ReaderOutlineRowLook, LevelsSetTheFaceAndIndentAndTitlesStopAfterTwoLines) {
    struct Case {
        int level;
        QString title;
        int pixelSize;
        int indent;
        int lines;
    };
    // The phrase has 22 characters, so twelve repeats give 264, far more than two lines of this
    // width can hold.
    const QString longTitle = QString(QStringLiteral("a rather long heading ")).repeated(12);
    for (const Case &c : {Case{1, QStringLiteral("Intro"), 14, 15, 1}, Case{2, QStringLiteral("Intro"), 14, 15, 1},
                          Case{3, QStringLiteral("Deep"), 13, 30, 1}, Case{6, QStringLiteral("Deepest"), 13, 30, 1},
                          Case{2, longTitle, 14, 15, 2}}) {
        ReaderOutlineRow row({QStringLiteral("id"), c.title, c.level});
        EXPECT_EQ(row.titleFont().pixelSize(), c.pixelSize) << c.level;
        EXPECT_EQ(row.leadingPadding(), c.indent) << c.level;
        // Breaks the title for a row 221 pixels wide. The short titles stay on one line, and the
        // long one is cut off at two lines with an ellipsis at the end of the second.
        const QStringList lines = row.lines(221);
        ASSERT_EQ(lines.size(), c.lines) << c.level;
        if (c.lines == 2) {
            EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
        }
        for (const QString &line : lines) {
            // The text must fit in what the indent and 7 pixels on the other side leave: 221 - 15
            // - 7 = 199 for levels 1 and 2, and 221 - 30 - 7 = 184 for the deeper levels.
            EXPECT_LE(QFontMetrics(row.titleFont()).horizontalAdvance(line), 221 - c.indent - 7) << line.toStdString();
        }
        // Two lines make a taller row than one.
        EXPECT_EQ(row.heightForWidth(221) > 34, c.lines == 2) << c.level;
    }
    // The selected row is semibold.
    ReaderOutlineRow selected({QStringLiteral("id"), QStringLiteral("Intro"), 2});
    selected.setChecked(true);
    EXPECT_EQ(selected.titleFont().weight(), QFont::DemiBold);
}

// The outline's list on its own: a new list of headings is one reset, a click or Enter on a row
// opens its heading, and a title of two lines makes its row taller.
TEST(ReaderOutlineList, RowsOpenTheirHeadingsAndANewListIsOneReset) {
    ReaderControls controls;
    QList<QString> picked;
    ReaderOutline outline(&controls, [&](const ReaderHeading &heading) { picked.append(heading.id); }, [] {});
    outline.resize(ReaderOutline::columnWidth, 600);
    outline.show();
    const QString longTitle = QString(QStringLiteral("a rather long heading ")).repeated(6);
    const QList<ReaderHeading> first{{"a", "Alpha", 2}, {"b", longTitle, 2}, {"c", "Gamma", 3}};
    // The spies are attached before the first list is set. Two different lists must then give two
    // resets and no row removals, so a view is not led through in-between states.
    QSignalSpy resets(outline.model(), &QAbstractItemModel::modelReset);
    QSignalSpy removals(outline.model(), &QAbstractItemModel::rowsAboutToBeRemoved);
    controls.setHeadings(first);
    controls.setHeadings({{"d", "Delta", 2}, {"e", "Epsilon", 2}, {"f", "Phi", 3}, {"g", "Gamma", 4}});
    EXPECT_EQ(resets.size(), 2);
    EXPECT_EQ(removals.size(), 0);
    controls.setHeadings(first);
    QListView *list = outline.list();
    // A list view lays out its rows lazily, so the last row's rectangle is awaited before the
    // heights are compared and a row is clicked.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return list->visualRect(outline.model()->index(2)).isValid(); }));
    EXPECT_GT(list->visualRect(outline.model()->index(1)).height(), list->visualRect(outline.model()->index(0)).height());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(outline.model()->index(1)).center());
    EXPECT_EQ(picked, QList<QString>{"b"});
    list->setCurrentIndex(outline.model()->index(2));
    // Return and the keypad's Enter are separate keys in Qt. Both must open the current row, which
    // is why "c" is recorded twice.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(list, key);
    EXPECT_EQ(picked, (QList<QString>{"b", "c", "c"}));
}

} // namespace

namespace {

TEST(ElidedLabelLook, ALongNameLosesItsMiddle) {
    ElidedLabel label;
    label.setLabelFont(DocumentLook::systemFont(14, QFont::DemiBold));
    label.setText(QStringLiteral("A very long document name that will not fit in the toolbar at all.md"));
    struct Case {
        int width;
        bool elided;
    };
    // The shown text depends on the label's current width, so the label is resized before reading
    // it. At 2000 pixels the name fits whole. At 160 its middle is cut, which keeps the beginning
    // and the ".md" ending readable.
    for (const Case &c : {Case{2000, false}, Case{160, true}}) {
        label.resize(c.width, 20);
        const QString shown = label.shownText();
        EXPECT_EQ(shown.contains(QChar(0x2026)), c.elided) << c.width;
        if (c.elided) {
            EXPECT_TRUE(shown.startsWith(QStringLiteral("A ")));
            EXPECT_TRUE(shown.endsWith(QStringLiteral(".md")));
        }
    }
    // It gives way first: nothing of it is needed for the row to fit.
    EXPECT_EQ(label.minimumSizeHint().width(), 0);
}

} // namespace

namespace {

// A screen reader checks a mode segment through its toggle action, which emits no click: the
// window changes mode, and exactly one segment reads as checked, also for the one already checked.
TEST_F(ReaderTest, ModeSegmentsActOnTheScreenReadersToggle) {
    open("Notes.md", "# Notes\n\ntext\n");
    show();
    QList<ReaderModeButton *> segments;
    for (ReaderMode mode : allReaderModes) {
        auto *segment = reader->toolbar()->findChild<ReaderModeButton *>(QStringLiteral("mode") + rawValue(mode));
        ASSERT_NE(segment, nullptr);
        segments.append(segment);
    }
    // Source comes twice in a row: a toggle on a segment that is already checked must leave it
    // checked and the mode unchanged, not switch it off.
    for (ReaderMode target : {ReaderMode::split, ReaderMode::source, ReaderMode::source, ReaderMode::read}) {
        SCOPED_TRACE(rawValue(target).toStdString());
        // The segments were gathered in the order of allReaderModes, so a mode's position there is
        // also the index of its button.
        ReaderModeButton *segment = segments[int(std::find(allReaderModes.begin(), allReaderModes.end(), target) -
                                                  allReaderModes.begin())];
        ASSERT_TRUE(TestSupport::doAccessibleAction(segment, QAccessibleActionInterface::toggleAction()));
        settle();
        EXPECT_EQ(reader->controls()->mode(), target);
        int checked = 0;
        // Counted through the accessibility state, so the check covers what a screen reader is
        // told and not just the buttons' own flags.
        for (ReaderModeButton *each : segments)
            checked += TestSupport::readsChecked(each) ? 1 : 0;
        EXPECT_EQ(checked, 1);
        EXPECT_TRUE(TestSupport::readsChecked(segment));
    }
}

} // namespace

namespace {

// The outline by keyboard and screen reader: Tab reaches the named list, arrows move between rows
// without opening them, Space or Enter opens the current one, and a screen reader's toggle on a
// row opens it; exactly one row then reads as selected. The current row shows the focus ring.
TEST(ReaderOutlineList, KeyboardAndScreenReaderOpenRowsAndOneReadsSelected) {
    ReaderControls controls;
    QList<QString> picked;
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *before = new QPushButton(QStringLiteral("Before"), &window);
    column->addWidget(before);
    // The callback also writes the selection back to the controls. The outline reports the picked
    // heading and leaves that step to its owner, and without it the selected state read further
    // down would not move.
    auto *outline = new ReaderOutline(&controls, [&](const ReaderHeading &heading) {
        picked.append(heading.id);
        controls.setSelectedHeading(heading.id);
    }, [] {}, &window);
    column->addWidget(outline);
    controls.setHeadings({{"a", "Alpha", 2}, {"b", "Beta", 2}, {"c", "Gamma", 3}});
    controls.setSelectedHeading(QStringLiteral("a"));
    TestSupport::showOffscreen(window, QSize(ReaderOutline::columnWidth, 500));
    QListView *list = outline->list();

    const QList<QWidget *> stops = TestSupport::tabStops(window);
    ASSERT_TRUE(stops.contains(list));
    EXPECT_EQ(TestSupport::accessibleName(list), QStringLiteral("Contents"));
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(outline->model()->index(0));
    // Two steps down from row 0 lead to row 2. The current row moves while nothing is opened, so
    // the picked list must still be empty.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 2);
    EXPECT_TRUE(picked.isEmpty()) << "arrows only move";
    const QImage shot = TestSupport::grab(window, QStringLiteral("current-row"));
    // visualRect() is relative to the viewport, while the picture shows the whole window, so the
    // rectangle is shifted before its pixels are counted. At least 20 of them must be close to the
    // highlight colour for the ring to count as visible.
    const QRect current = list->visualRect(list->currentIndex()).translated(list->viewport()->mapTo(&window, QPoint(0, 0)));
    EXPECT_GE(TestSupport::pixelsNear(shot, current, list->palette().color(QPalette::Highlight), 8), 20);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(picked, QList<QString>{"c"});
    // Up goes from row 2 to row 1, so Space opens "b".
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(picked, (QList<QString>{"c", "b"}));

    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(table, nullptr);
    const auto readSelected = [&] {
        int selected = 0;
        for (int i = 0; i < table->childCount(); ++i)
            selected += table->child(i)->state().selected ? 1 : 0;
        return selected;
    };
    // Row 2 is toggled twice in a row. The second toggle meets a selected row and must not
    // deselect it, so the count of selected rows stays at one.
    for (int row : {0, 2, 2}) {
        SCOPED_TRACE(row);
        QAccessibleInterface *cell = table->child(row);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->actionInterface(), nullptr);
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCoreApplication::processEvents();
        EXPECT_EQ(controls.selectedHeading(), outline->model()->heading(row).id);
        EXPECT_EQ(readSelected(), 1);
        EXPECT_TRUE(table->child(row)->state().selected);
    }
}

} // namespace

namespace {

// The document window's Tab order in Read and Split, light and dark: every control a named stop showing
// focus when reached (the source text by its insertion point in the focus colour).
TEST_F(ReaderTest, EveryTabStopIsNamedAndShowsFocus) {
    ApplicationPalette::follow();
    // The destructor stops the palette following however the test ends. A failed ASSERT returns
    // early, and a plain call at the end would then be skipped.
    struct Following {
        ~Following() { ApplicationPalette::stopFollowing(); }
    } following;
    open("Notes.md", "# Notes\n\n## One\n\ntext\n");
    show();
    ASSERT_TRUE(waitForPage());
    const QStringList toolbar{"modeRead", "modeSplit", "modeSource", "exportPDF"};
    // The lists are in Tab order, not just sets of names. Read has the outline's close button and
    // list, which Split lacks, and Split adds the source text as its last stop.
    const std::pair<ReaderMode, QStringList> modes[] = {
        {ReaderMode::read, toolbar + QStringList{"hideContents", "outlineList", "zoomMenu", "statusFind", "previewWebViewPage"}},
        {ReaderMode::split, toolbar + QStringList{"zoomMenu", "statusFind", "previewWebViewPage", "sourceText"}},
    };
    for (const auto &[mode, expected] : modes) {
        reader->setMode(mode);
        settle();
        for (const auto appearance : {Platform::PageAppearance::light, Platform::PageAppearance::dark}) {
            const QString label = rawValue(mode) + "-" + TestSupport::appearanceName(appearance);
            SCOPED_TRACE(label.toStdString());
            // Scoped to one pass of the loop, so the next appearance is forced only after this one
            // has been released.
            TestSupport::ForcedAppearance forced(appearance);
            EXPECT_EQ(TestSupport::checkTabOrder(window, label), expected);
        }
    }
}

} // namespace

namespace {

// A screen reader skips what reads invisible: the live preview's page hidden under the PDF
// preview must not read as showing, and reads as showing again when the preview is left.
TEST_F(ReaderTest, ThePageUnderThePDFPreviewReadsInvisibleToScreenReaders) {
    open("Doc.md", "# Doc\n\n## One\n\ntext\n");
    show();
    ASSERT_TRUE(waitForPage());
    NubrellExtensionRegistry::installPDFPreviewRenderer(std::make_shared<RecordingPDFRenderer>());
    // Accessibility is switched on before the interface is queried, and the guard below switches
    // it off again even when an ASSERT ends the test early.
    QAccessible::setActive(true);
    struct Inactive {
        ~Inactive() { QAccessible::setActive(false); }
    } inactive;
    for (const ReaderMode mode : {ReaderMode::read, ReaderMode::split}) {
        SCOPED_TRACE(int(mode));
        reader->setMode(mode);
        settle();
        QWidget *view = reader->split()->previewVC()->webView();
        // The same interface is read before, during and after the preview, as a screen reader
        // holding on to it would do. Its state must therefore follow the page's visibility and not
        // stay as it was when first asked.
        QAccessibleInterface *page = QAccessible::queryAccessibleInterface(view);
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->state().invisible);
        reader->showPDFPreview();
        settle();
        EXPECT_TRUE(page->state().invisible);
        reader->closePDFPreview();
        settle();
        EXPECT_FALSE(page->state().invisible);
    }
}

} // namespace
