// The preview widget on the offscreen platform: real PDFs from the exporter, paging, fit and
// zoom, re-rendering on a changed preset, the failure view, Escape and Back, the wide and narrow
// layouts, the save flow with its alert, the stored default, and the lazily rendered rail.
#include "CorvanePDFPreview/CorvanePDFPreview.h"
#include "CorvanePDFPreview/FittingPDFView.h"
#include "CorvanePDFPreview/PDFDocumentArea.h"
#include "CorvanePDFPreview/PDFDocumentView.h"
#include "CorvanePDFPreview/PDFExportDetailsPanel.h"
#include "CorvanePDFPreview/PDFOutlineButton.h"
#include "CorvanePDFPreview/PDFPagesRailModel.h"
#include "CorvanePDFPreview/PDFPrimaryButton.h"
#include "PreviewFixtures.h"
#include "appearance/ApplicationPalette.h"
#include "appearance/PDFRoleLabel.h"
#include "appearance/TextButton.h"
#include "document/ReaderWindowViewController.h"

#include "MarkdownRenderer.h"
#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "appearance/CorvaneAppearance.h"
#include "foundation/UserDefaults.h"
#include "pdf/PDFExporter.h"

#include "fakes/FakeAlerts.h"
#include "fakes/FakeFileDialogs.h"
#include "fakes/FakeRevealInFileManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QListView>
#include <QPdfDocument>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>

#include <memory>

using PreviewFixtures::ControlledRenderer;
using Paper = PDFExportPreset::Paper;
using Margins = PDFExportPreset::Margins;

namespace {

// Markdown long enough for several A4 pages.
QString longDocument(int sections) {
    // Sections count from 1 and paragraphs from 0, so longDocument(2) starts with "Paragraph 1.0"
    // and ends with "Paragraph 2.3". Four paragraphs go into a section, which makes the length
    // easy to scale: 12 sections give 48 paragraphs.
    QString text = QStringLiteral("# Field notes\n\n");
    for (int i = 1; i <= sections; ++i) {
        text += QStringLiteral("## Section %1\n\n").arg(i);
        for (int p = 0; p < 4; ++p)
            text += QStringLiteral("Paragraph %1.%2 of the notes, long enough to wrap across the width of the "
                                   "page more than once when it is laid out on paper.\n\n")
                        .arg(i)
                        .arg(p);
    }
    return text;
}

// Fixture for the widget tests. A preview is a local of its test body, so it is destroyed before
// the members here; that matters because it holds a raw pointer to the defaults and a Back
// callback that writes to this object. Members live through the whole test, so a second preview
// made in the same test sees the defaults, the fakes and the counters as the first one left them.
class PreviewWidgetTest : public ::testing::Test {
protected:
    // The defaults go in as a plain pointer and stay owned by the fixture. The three fakes are
    // shared, so a test can still read what they recorded after its preview is gone.
    CorvanePDFPreview::Services services() {
        CorvanePDFPreview::Services s;
        s.defaults = &defaults;
        s.fileDialogs = fileDialogs;
        s.alerts = alerts;
        s.reveal = reveal;
        return s;
    }

    // Builds and shows a preview whose first render has been requested by the time this returns,
    // which is why tests may index renderer.calls[0] straight away. Back does nothing but count in
    // backs.
    std::unique_ptr<CorvanePDFPreview> make(CorvanePDFPreview::Render render, QSize size = {1400, 900},
                                            const QString &title = QStringLiteral("Field notes.md")) {
        auto preview = std::make_unique<CorvanePDFPreview>(title, std::move(render), [this] { ++backs; }, services());
        preview->resize(size);
        preview->show();
        return preview;
    }

    // A closure over the real exporter with a fixed Markdown text.
    CorvanePDFPreview::Render exporterRender(QString markdown) {
        // The captures live in the closure, not in the coroutine's frame, so both are used before
        // the one co_await. The preset and token are parameters and are kept in the frame.
        return [markdown, calls = &exporterCalls](PDFExportPreset preset, CancellationToken token) -> QCoro::Task<QByteArray> {
            ++*calls;
            // Held by the frame, so the exporter lives until its rendering has finished. Each call
            // makes a new one.
            auto exporter = std::make_shared<PDFExporter>();
            const QString html = MarkdownRenderer::render(markdown, QStringLiteral("Field notes"),
                                                          RenderCustomization::none(), std::nullopt);
            auto rendering = exporter->renderPDF(html, std::nullopt, preset, token);
            co_return co_await std::move(rendering);
        };
    }

    // Asks for both the model's state and the built document area, so a test that has waited for
    // this may use documentArea(), which is null while a render is loading.
    static bool showing(CorvanePDFPreview &preview) {
        return preview.model().content() == CorvanePDFPreviewModel::Content::showing && preview.documentArea();
    }
    // Looks through the whole widget tree by object name, so renaming a control in the preview
    // breaks these tests. A miss is reported with the name through EXPECT, since the ASSERT macros
    // need a function returning void.
    template <typename T>
    static T *child(QWidget &preview, const char *name) {
        T *found = preview.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QString text(QWidget &preview, const char *name) { return child<QLabel>(preview, name)->text(); }
    // Handles the events already pending after the click. Where the effect takes further rounds,
    // such as a new layout or a page change reported back, the tests call settle() as well.
    static void click(QWidget &preview, const char *name) {
        QTest::mouseClick(child<QAbstractButton>(preview, name), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Handling one event can post another, so the queue is run a few times over. This waits for
    // nothing: a result that arrives later, such as a finished render, needs waitUntil.
    static void settle() {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    // Must stay above defaults, whose initializer asks it for a path. Members are destroyed in
    // reverse order, so the defaults also go before their folder does.
    TestSupport::ScratchDir scratch;
    Platform::UserDefaults defaults{scratch.filePath("defaults.json")};
    // Records each render request and leaves it open until the test calls succeed or fail on it,
    // so loading states can be examined for as long as needed.
    ControlledRenderer renderer;
    int exporterCalls = 0;
    int backs = 0;
    std::shared_ptr<Platform::FakeFileDialogs> fileDialogs = std::make_shared<Platform::FakeFileDialogs>();
    std::shared_ptr<Platform::FakeAlerts> alerts = std::make_shared<Platform::FakeAlerts>();
    std::shared_ptr<Platform::FakeRevealInFileManager> reveal = std::make_shared<Platform::FakeRevealInFileManager>();
};

TEST_F(PreviewWidgetTest, ExportedDocumentPagesThroughToolbarAndRail) {
    auto preview = make(exporterRender(longDocument(12)));
    // The real exporter lays out a web page and prints it, hence the long limit; the wait ends as
    // soon as the document shows.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return showing(*preview); }, std::chrono::seconds(60)));
    settle();
    const int pages = preview->model().pageCount();
    // With three pages or more, the page reached by Next is not yet the last one, so the later
    // click on the last thumbnail is a real move.
    ASSERT_GE(pages, 3);
    EXPECT_EQ(exporterCalls, 1);
    PDFDocumentArea *area = preview->documentArea();
    EXPECT_EQ(area->pageView()->document()->pageCount(), pages);
    // A4 is 210 mm wide: 210 / 25.4 * 72 is about 595.28 points.
    EXPECT_NEAR(area->pageView()->document()->pagePointSize(0).width(), 595.28, 0.5);
    EXPECT_EQ(text(*preview, "pdfPageCounter"), QStringLiteral("1 / %1").arg(pages));
    EXPECT_EQ(text(*preview, "pdfPagesCount"), QStringLiteral("%1 pages").arg(pages));
    EXPECT_EQ(area->rail()->model()->rowCount(), pages);
    EXPECT_FALSE(child<QAbstractButton>(*preview, "pdfPreviousPage")->isEnabled());
    EXPECT_TRUE(child<QAbstractButton>(*preview, "pdfNextPage")->isEnabled());

    click(*preview, "pdfNextPage");
    settle();
    // Pages count from 0 in the view and the model and from 1 in the counter, so page 1 here reads
    // "2 / n" there.
    EXPECT_EQ(area->pageView()->currentPage(), 1);
    EXPECT_EQ(text(*preview, "pdfPageCounter"), QStringLiteral("2 / %1").arg(pages));
    EXPECT_TRUE(area->railModel()->index(1).data(PDFPagesRailModel::CurrentPageRole).toBool());

    // A thumbnail moves the page view there; the last page disables Next.
    QListView *rail = area->rail();
    const QModelIndex last = rail->model()->index(pages - 1, 0);
    // visualRect is in viewport coordinates, so the row has to be scrolled into sight and the
    // scroll settled before its centre is a point that can be clicked.
    rail->scrollTo(last);
    settle();
    QTest::mouseClick(rail->viewport(), Qt::LeftButton, {}, rail->visualRect(last).center());
    settle();
    EXPECT_EQ(area->pageView()->currentPage(), pages - 1);
    EXPECT_EQ(preview->model().page(), pages - 1);
    EXPECT_FALSE(child<QAbstractButton>(*preview, "pdfNextPage")->isEnabled());
    EXPECT_EQ(last.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Page %1").arg(pages));

    // Paging inside the view is reported back into the toolbar.
    QTest::keyClick(area->pageView(), Qt::Key_Home);
    settle();
    EXPECT_EQ(text(*preview, "pdfPageCounter"), QStringLiteral("1 / %1").arg(pages));
}

TEST_F(PreviewWidgetTest, FitAndZoomStartFromTheFittedScale) {
    auto preview = make(renderer.closure(), {1400, 900});
    renderer.calls[0]->succeed(PreviewFixtures::pdfWithPages(2));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return showing(*preview); }));
    settle();
    FittingPDFView *view = preview->documentArea()->pageView();
    const double fitted = view->scaleFactor();
    // The page view's own height: the window less toolbar, preset bar and rules.
    EXPECT_NEAR(fitted, (view->height() - 100.0) / 842, 1e-6);
    EXPECT_NEAR(preview->model().zoom(), fitted, 1e-9) << "the fitted scale is reported into the zoom";

    click(*preview, "pdfZoomIn");
    settle();
    // A zoom step multiplies the scale in use by 1.2, so from a fitted 0.83 the first step gives
    // about 0.996. Starting from 1.0 instead would make the page jump.
    EXPECT_NEAR(view->scaleFactor(), fitted * 1.2, 1e-9);
    EXPECT_FALSE(view->fitsPage());
    // In and then out cancel each other: the scale goes from fitted * 1.2 to fitted * 1.44 and
    // back.
    click(*preview, "pdfZoomIn");
    click(*preview, "pdfZoomOut");
    settle();
    EXPECT_NEAR(view->scaleFactor(), fitted * 1.2, 1e-9);
    preview->resize(1500, 1000);
    settle();
    EXPECT_NEAR(view->scaleFactor(), fitted * 1.2, 1e-9) << "resizing keeps a chosen zoom";
    // Fitting is worked out afresh for the enlarged window, so the expected scale below reads the
    // view's height again and does not reuse the earlier fitted value.
    click(*preview, "pdfFitPage");
    settle();
    EXPECT_TRUE(view->fitsPage());
    EXPECT_NEAR(view->scaleFactor(), (view->height() - 100.0) / 842, 1e-6);
}

TEST_F(PreviewWidgetTest, ChangingPaperRendersAgainAndShowsLoadingAtOnce) {
    auto preview = make(exporterRender(longDocument(2)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return showing(*preview); }, std::chrono::seconds(60)));
    auto *paper = child<QComboBox>(*preview, "pdfPaperPicker");
    auto *content = child<QStackedWidget>(*preview, "pdfPreviewContent");
    EXPECT_EQ(paper->currentText(), QStringLiteral("A4"));
    paper->setCurrentIndex(1);
    // Setting the index from code does not send activated, which Qt keeps for a choice made by the
    // user, so the test sends it itself.
    emit paper->activated(1);
    // No events are processed between the signal and these checks: the old document must be gone
    // and Save disabled within the signal's own handling, or a user could save a document that no
    // longer matches the pickers.
    EXPECT_EQ(content->currentWidget()->objectName(), QStringLiteral("pdfPreviewLoading"));
    EXPECT_EQ(preview->documentArea(), nullptr);
    EXPECT_FALSE(child<QAbstractButton>(*preview, "pdfSaveButton")->isEnabled());
    EXPECT_EQ(text(*preview, "pdfPageCounter"), QStringLiteral("0 / 0"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return showing(*preview); }, std::chrono::seconds(60)));
    // One render for the opening and one for the switch. A third would mean that a single change
    // of paper asked twice.
    EXPECT_EQ(exporterCalls, 2);
    // US Letter is 8.5 by 11 inches, which at 72 points an inch is 612 by 792.
    const QSizeF size = preview->documentArea()->pageView()->document()->pagePointSize(0);
    EXPECT_NEAR(size.width(), 612, 0.5);
    EXPECT_NEAR(size.height(), 792, 0.5);
    EXPECT_EQ(content->currentWidget(), preview->documentArea());
}

TEST_F(PreviewWidgetTest, FailureViewShowsTheErrorVerbatimAndTriesAgain) {
    auto preview = make(renderer.closure());
    auto *content = child<QStackedWidget>(*preview, "pdfPreviewContent");
    EXPECT_EQ(content->currentWidget()->objectName(), QStringLiteral("pdfPreviewLoading"));
    EXPECT_EQ(text(*preview, "pdfPageCounter"), QStringLiteral("0 / 0"));
    EXPECT_FALSE(child<QAbstractButton>(*preview, "pdfPreviousPage")->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(*preview, "pdfNextPage")->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(*preview, "pdfSaveButton")->isEnabled());

    TestSupport::grab(*preview, QStringLiteral("loading"));

    const QString message = QStringLiteral("PDF export stopped because rendering failed: diagrams, local images.");
    renderer.calls[0]->fail(message);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return content->currentWidget()->objectName() == "pdfPreviewFailure"; }));
    TestSupport::grab(*preview, QStringLiteral("failure"));
    auto *shown = child<QLabel>(*preview, "pdfFailureMessage");
    // The message wraps, so the height it needs depends on the width it was given; a label lower
    // than that would cut off its last lines.
    EXPECT_GE(shown->height(), shown->heightForWidth(shown->width())) << "the whole message shows";
    EXPECT_EQ(text(*preview, "pdfFailureMessage"), message);
    click(*preview, "pdfTryAgainButton");
    // As with a preset change, loading shows within the click. The count is asserted next because
    // calls[1] is indexed right after it.
    EXPECT_EQ(content->currentWidget()->objectName(), QStringLiteral("pdfPreviewLoading"));
    ASSERT_EQ(renderer.calls.size(), 2u);
    // Trying again repeats the request with the preset that failed and does not fall back to the
    // default one.
    EXPECT_TRUE(renderer.calls[1]->preset == renderer.calls[0]->preset);
}

TEST_F(PreviewWidgetTest, EscapeInsideAndBackCloseThePreview) {
    auto preview = make(renderer.closure());
    // Back calls the callback and leaves the preview standing, so the same widget can serve for
    // the Escape checks below.
    QTest::mouseClick(child<QAbstractButton>(*preview, "pdfBackButton"), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
    // Keyboard focus and window shortcuts depend on the active window, and activation may take a
    // few turns of the event loop, so it is waited for before the key is sent.
    QApplication::setActiveWindow(preview.get());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return preview->isActiveWindow(); }));
    child<QComboBox>(*preview, "pdfPaperPicker")->setFocus();
    // Escape is sent while a picker has the focus, to show that a child control does not swallow
    // it.
    QTest::keyClick(child<QComboBox>(*preview, "pdfPaperPicker"), Qt::Key_Escape);
    EXPECT_EQ(backs, 2);
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return elsewhere.isActiveWindow(); }));
    QTest::keyClick(&elsewhere, Qt::Key_Escape);
    EXPECT_EQ(backs, 2) << "Escape in another window is not the preview's";
}

TEST_F(PreviewWidgetTest, ClosingThePreviewCancelsItsRender) {
    auto preview = make(renderer.closure());
    ASSERT_EQ(renderer.calls.size(), 1u);
    // Kept apart from the preview so that the result can still be delivered once the preview is
    // gone.
    const auto call = renderer.calls[0];
    // A QPointer does not own its object and turns null when the object is destroyed, so it can
    // tell whether the model went with the preview.
    const QPointer<CorvanePDFPreviewModel> model(&preview->model());
    const auto shownWidgets = [] {
        int count = 0;
        for (const QWidget *widget : QApplication::topLevelWidgets())
            count += widget->isVisible();
        return count;
    };
    preview.reset();
    // Taken after the reset, because the preview is itself a visible top-level widget and would
    // otherwise be part of the count. From here on the number may not change.
    const int shownAfterClosing = shownWidgets();
    EXPECT_TRUE(call->token.isCancelled());
    EXPECT_TRUE(model.isNull()) << "the model outlives its preview, so a late result still reaches it";
    // The late result ends the render's task right here (the closure resumes on the signal); it
    // opens nothing, asks nothing and goes back nowhere.
    call->succeed(PreviewFixtures::pdfWithPages(1));
    settle();
    EXPECT_EQ(shownWidgets(), shownAfterClosing);
    EXPECT_TRUE(alerts->shown().isEmpty());
    EXPECT_EQ(backs, 0);
    EXPECT_EQ(renderer.calls.size(), 1u) << "the late result started another render";
}

// The off-screen pages of the renders now alive (nothing else here shows a web page).
QList<QWebEngineView *> offscreenViews() {
    // Goes through allWidgets and not a parent's children, so a page that has no parent and is not
    // visible is found too.
    QList<QWebEngineView *> views;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *view = qobject_cast<QWebEngineView *>(widget))
            views.append(view);
    }
    return views;
}
int offscreenPages() { return int(offscreenViews().size()); }

// Paper and margins switched three times, each while the render before it runs: the superseded
// renders stop where they are, one page is laid out at a time, and the last preset is shown.
TEST_F(PreviewWidgetTest, PresetSwitchesDuringARenderKeepOneOffscreenPage) {
    // The reader window's closure over the real exporter.
    auto preview = make(ReaderWindowViewController::pdfRender(QStringLiteral("Field notes"), std::nullopt, longDocument(20),
                                                              std::make_shared<PDFExporter>()));
    // The largest number of pages alive in any one sample. Sampling happens when the event loop
    // turns, which here is inside waitUntil.
    int most = 0;
    // Its size counts the pages seen so far, which is how the test knows that a new render has
    // begun. Guarded pointers matter: with raw ones, a new page placed at a freed page's address
    // would pass for one already seen.
    QList<QPointer<QWebEngineView>> seen; // a page that has gone leaves a null entry
    // Declared after the variables its handler refers to, so it is destroyed, and stops firing,
    // before they are.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &sampler, [&] {
        const QList<QWebEngineView *> views = offscreenViews();
        most = std::max(most, int(views.size()));
        for (QWebEngineView *view : views) {
            if (!seen.contains(view))
                seen.append(view);
        }
    });
    sampler.start(1);
    // The first page must exist before the first switch; otherwise there would be no running
    // render to supersede.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return seen.size() == 1; }));
    auto *paper = child<QComboBox>(*preview, "pdfPaperPicker");
    auto *margins = child<QComboBox>(*preview, "pdfMarginsPicker");
    // From the starting A4 with standard margins this goes to Letter standard, Letter compact and
    // A4 compact, which is the preset expected at the end.
    const std::pair<QComboBox *, int> switches[] = {{paper, 1}, {margins, 1}, {paper, 0}};
    for (const auto &[box, index] : switches) {
        // Noted before the switch, so the wait below ends on a page that this switch brought about
        // and the next switch again lands in the middle of a render.
        const qsizetype before = seen.size();
        box->setCurrentIndex(index);
        emit box->activated(index);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return seen.size() > before; }));
    }
    ASSERT_TRUE(TestSupport::waitUntil([&] { return showing(*preview); }, std::chrono::seconds(60)));
    // Two pages at once in any sample would mean that a new render started before the superseded
    // one had let its page go.
    EXPECT_EQ(most, 1);
    EXPECT_TRUE(preview->model().rendered()->request.preset == PDFExportPreset(Paper::a4, Margins::compact));
    EXPECT_NEAR(preview->documentArea()->pageView()->document()->pagePointSize(0).width(), 595.3, 0.5);
    // The finished render's page may take a little longer to go than the document takes to appear,
    // so this is waited for as well.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return offscreenPages() == 0; }));
}

// Back in the middle of a render: its page is let go at once, not when it would have finished.
TEST_F(PreviewWidgetTest, ClosingThePreviewMidRenderLetsItsPageGo) {
    // The length, 4000 paragraphs, keeps the render busy, so a page that goes within the 200 ms
    // below went because of the closing and not because the work was done.
    auto preview = make(ReaderWindowViewController::pdfRender(QStringLiteral("Field notes"), std::nullopt, longDocument(1000),
                                                              std::make_shared<PDFExporter>()));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return offscreenPages() == 1; }));
    preview.reset();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return offscreenPages() == 0; }, std::chrono::milliseconds(200)));
}

TEST_F(PreviewWidgetTest, WideAtTheThresholdNarrowBelowIt) {
    struct Case {
        int areaWidth;
        bool wide;
    };
    for (const Case c : {Case{1179, false}, Case{1180, true}}) {
        SCOPED_TRACE(c.areaWidth);
        // Every pass makes its own preview, and calls[0] has to be that preview's request, not the
        // one left from the pass before.
        renderer.calls.clear();
        auto preview = make(renderer.closure(), {c.areaWidth, 800});
        renderer.calls[0]->succeed(PreviewFixtures::pdfWithPages(2));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return showing(*preview); }));
        settle();
        PDFDocumentArea *area = preview->documentArea();
        // The threshold is compared with the area's width, not the window's. If something took
        // space beside the area, the two cases would no longer sit on either side of 1180.
        ASSERT_EQ(area->width(), c.areaWidth);
        EXPECT_EQ(area->isWide(), c.wide);
        EXPECT_EQ(area->details()->isVisible(), c.wide);
        const QWidget *canvas = area->pageView()->parentWidget();
        // In the wide layout the page view gives up 108, while the details panel covers the right
        // 352 of the same canvas, so the panel lies over part of the view by design of the layout.
        EXPECT_EQ(area->pageView()->width(), canvas->width() - (c.wide ? 108 : 0));
        if (c.wide) {
            EXPECT_EQ(area->details()->geometry(), QRect(canvas->width() - 352, 0, 352, canvas->height()));
            EXPECT_EQ(area->details()->fileNameLabel()->text(), QStringLiteral("Field notes.pdf"));
            EXPECT_EQ(area->details()->paperValue()->text(), QStringLiteral("A4"));
            EXPECT_EQ(area->details()->lengthValue()->text(), QStringLiteral("2 pages"));
        }
        // Nothing has been saved yet, so neither layout may offer its control for the saved file.
        EXPECT_FALSE(area->savedFileButton()->isVisible());
        EXPECT_FALSE(area->revealButton()->isVisible());
    }
}

TEST_F(PreviewWidgetTest, SavingShowsTheSavedStateAndRevealsTheFile) {
    // One width on each side of the 1180 threshold, since the saved file is offered by a different
    // control in each layout.
    for (const int width : {1400, 1000}) {
        SCOPED_TRACE(width);
        renderer.calls.clear();
        auto preview = make(renderer.closure(), {width, 800});
        preview->setSaveFolder(scratch.path());
        const QByteArray bytes = PreviewFixtures::pdfWithPages(3);
        renderer.calls[0]->succeed(bytes);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return showing(*preview); }));
        settle();
        EXPECT_TRUE(child<QAbstractButton>(*preview, "pdfSaveButton")->hasFocus()) << "Save takes the focus";

        click(*preview, "pdfSaveButton");
        ASSERT_EQ(fileDialogs->pendingCount(), 1);
        const Platform::SavePanelRequest &panel = fileDialogs->savePanels().last().request;
        EXPECT_EQ(panel.suggestedName, QStringLiteral("Field notes.pdf"));
        EXPECT_EQ(panel.directory, scratch.path()) << "the document's folder";
        EXPECT_EQ(panel.allowedExtensions, QStringList{"pdf"});
        EXPECT_EQ(panel.defaultSuffix, QStringLiteral("pdf"));
        // No URL stands for a cancelled panel.
        fileDialogs->chooseSave(std::nullopt);
        EXPECT_FALSE(preview->model().savedURL()) << "cancelling changes nothing";

        click(*preview, "pdfSaveButton");
        // Named after the width, so the second pass cannot succeed on the file written by the
        // first.
        const QString path = scratch.filePath(QStringLiteral("saved-%1.pdf").arg(width));
        fileDialogs->chooseSave(QUrl::fromLocalFile(path));
        settle();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file holds exactly the bytes the render delivered; saving does not render again.
        EXPECT_EQ(file.readAll(), bytes);
        PDFDocumentArea *area = preview->documentArea();
        // Wide uses the button in the details panel, narrow the saved-file button. The two have
        // different types, so the casts give the conditional a common one.
        QAbstractButton *revealButton = width >= 1180 ? static_cast<QAbstractButton *>(area->revealButton())
                                                : static_cast<QAbstractButton *>(area->savedFileButton());
        EXPECT_TRUE(revealButton->isVisible());
        EXPECT_EQ(area->details()->savedRow()->isVisible(), width >= 1180);
        QTest::mouseClick(revealButton, Qt::LeftButton);
        // The fake keeps its record across both passes, so on the second one this is already true;
        // the comparison of the last entry with this pass's path is what proves the click.
        ASSERT_FALSE(reveal->revealed().isEmpty());
        EXPECT_EQ(reveal->revealed().last(), QList<QUrl>{QUrl::fromLocalFile(path)});

        // The saved file was made with the old margins, so a new preset has to drop the saved
        // state at once, before the new render is done.
        child<QComboBox>(*preview, "pdfMarginsPicker")->setCurrentIndex(1);
        emit child<QComboBox>(*preview, "pdfMarginsPicker")->activated(1);
        EXPECT_FALSE(preview->model().savedURL());
    }
}

TEST_F(PreviewWidgetTest, FailedSaveShowsTheAlertUntilDismissed) {
    auto preview = make(renderer.closure());
    renderer.calls[0]->succeed(PreviewFixtures::pdfWithPages(1));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return showing(*preview); }));
    click(*preview, "pdfSaveButton");
    // The folder is never created, so writing the file fails.
    fileDialogs->chooseSave(QUrl::fromLocalFile(scratch.filePath("missing-folder/x.pdf")));
    ASSERT_EQ(alerts->shown().size(), 1);
    const Platform::AlertRequest &alert = alerts->shown()[0].request;
    EXPECT_EQ(alert.messageText, QStringLiteral("Couldn’t save PDF"));
    // The alert's text and the model's error are one and the same, and the error stays set for as
    // long as the alert is open.
    EXPECT_EQ(alert.informativeText, *preview->model().saveError());
    EXPECT_TRUE(alert.buttons.isEmpty()) << "the lone OK";
    EXPECT_THAT(alert.informativeText.toStdString(), ::testing::HasSubstr("x.pdf"));
    EXPECT_TRUE(showing(*preview)) << "the preview stays as it was";
    // Answering clears the error. The count below checks that clearing it does not bring up a
    // second alert.
    EXPECT_TRUE(alerts->answer(0));
    EXPECT_FALSE(preview->model().saveError());
    EXPECT_EQ(alerts->shown().size(), 1);
}

TEST_F(PreviewWidgetTest, DefaultPresetButtonFollowsTheStoredDefault) {
    auto preview = make(renderer.closure());
    auto *button = child<QAbstractButton>(*preview, "pdfDefaultPresetButton");
    EXPECT_EQ(button->text(), QStringLiteral("Default preset"));
    // With nothing stored, the opening preset already equals the default, so there is nothing to
    // set and the button is off.
    EXPECT_FALSE(button->isEnabled());
    // The signal alone is enough to change the preset; the picker's own index is not moved here.
    emit child<QComboBox>(*preview, "pdfPaperPicker")->activated(1);
    EXPECT_EQ(button->text(), QStringLiteral("Use as default"));
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->text(), QStringLiteral("Default preset"));
    EXPECT_FALSE(button->isEnabled());
    preview.reset();

    // Emptied so that presets() below lists the second preview's requests alone. That preview
    // reads the same defaults object the first one wrote to.
    renderer.calls.clear();
    auto next = make(renderer.closure());
    EXPECT_EQ(child<QComboBox>(*next, "pdfPaperPicker")->currentText(), QStringLiteral("US Letter"));
    // Exactly one request, already with the stored preset: the preview does not render once with
    // the built-in one and then switch.
    EXPECT_EQ(renderer.presets(), QList<PDFExportPreset>{PDFExportPreset(Paper::usLetter, Margins::standard)});
}

TEST_F(PreviewWidgetTest, LongDocumentRendersOnlyTheThumbnailsInSight) {
    auto preview = make(renderer.closure(), {1400, 900});
    renderer.calls[0]->succeed(PreviewFixtures::pdfWithPages(200));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return showing(*preview); }));
    PDFDocumentArea *area = preview->documentArea();
    // repaint() paints at once, and painting is what makes the rail ask for its thumbnails, so the
    // count below covers the rows in sight.
    area->rail()->repaint();
    settle();
    const int inSight = area->railModel()->renderedCount();
    EXPECT_GE(inSight, 3);
    EXPECT_LE(inSight, 10);
    area->rail()->verticalScrollBar()->setValue(area->rail()->verticalScrollBar()->maximum());
    area->rail()->repaint();
    settle();
    EXPECT_TRUE(area->railModel()->index(199).data(Qt::AccessibleTextRole).isValid());
    // The jump to the end may add one more viewful, plus one row that is partly in sight at an
    // edge. With 6 in sight at the top, up to 13 may be held; rendering the pages in between would
    // go far beyond that.
    EXPECT_LE(area->railModel()->renderedCount(), 2 * inSight + 1);
}

TEST_F(PreviewWidgetTest, ARailScrolledEndToEndHoldsNoMoreThumbnailsThanItsBound) {
    auto preview = make(renderer.closure(), {1400, 900});
    renderer.calls[0]->succeed(PreviewFixtures::pdfWithPages(1000));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return showing(*preview); }));
    PDFDocumentArea *area = preview->documentArea();
    PDFPagesRailModel *model = area->railModel();
    QScrollBar *scroll = area->rail()->verticalScrollBar();
    qsizetype most = 0;
    // Steps by a viewful and stops at the maximum: with a step of 300 and a maximum of 1000 it
    // visits 0, 300, 600, 900 and 1000. The end is tested after painting, so the last position is
    // painted too.
    for (int at = 0;; at = std::min(at + scroll->pageStep(), scroll->maximum())) {
        scroll->setValue(at);
        area->rail()->repaint();
        most = std::max(most, model->cachedBytes());
        if (at == scroll->maximum())
            break;
    }
    // The last page was painted a moment ago. Its size stands for the others, because the
    // fixture's thumbnails are of equal size, and the division below relies on that.
    const qsizetype one = model->index(999).data(Qt::DecorationRole).value<QImage>().sizeInBytes();
    ASSERT_GT(one, 0);
    EXPECT_LE(most, model->cacheLimit());
    // The cache may fall short of its limit by less than one thumbnail. With thumbnails of 100
    // bytes and a limit of 350, the most held would be 300, which is above 250.
    EXPECT_GT(most, model->cacheLimit() - one) << "the bound is used, not undercut";
    EXPECT_EQ(model->renderedCount(), model->cachedBytes() / one);
    EXPECT_LT(model->renderedCount(), 1000);
}

TEST(PDFPagesRailModelTest, TheLeastRecentlyPaintedThumbnailsGoFirst) {
    // QBuffer reads from this array without owning it, and the document reads from the buffer as
    // pages are rendered. The order of declaration keeps both alive longer than the document, and
    // the document longer than the model.
    QByteArray bytes = PreviewFixtures::pdfWithPages(8);
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QPdfDocument document;
    document.load(&buffer);
    ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);
    PDFPagesRailModel model;
    model.setDocument(&document);
    model.setDevicePixelRatio(2);
    // Copies of a QImage share their cache key and a newly rendered image gets another, so equal
    // keys mean that the thumbnail came from the cache.
    const auto paint = [&](int page) { return model.index(page).data(Qt::DecorationRole).value<QImage>().cacheKey(); };
    const qint64 first = paint(0);
    // One thumbnail is measured first, so the limit can be set to exactly three of them.
    const qsizetype one = model.cachedBytes();
    ASSERT_GT(one, 0);
    model.setCacheLimit(3 * one);
    const qint64 second = paint(1);
    paint(2);
    // Painting page 0 again also makes it the most recent. From oldest to newest the cache now
    // holds 1, 2, 0, so page 3 pushes out page 1 and leaves 2, 0, 3.
    EXPECT_EQ(paint(0), first) << "held: painted again without a render";
    paint(3); // page 1 was painted least recently
    EXPECT_EQ(model.renderedCount(), 3);
    EXPECT_EQ(model.cachedBytes(), 3 * one);
    EXPECT_EQ(paint(0), first);
    // Page 1 comes back as a new image and pushes out page 2, leaving 3, 0, 1.
    EXPECT_NE(paint(1), second) << "rendered again after it went";
    model.setCacheLimit(one); // a lowered bound takes effect at once
    EXPECT_EQ(model.renderedCount(), 1);
    // Two paints in a row give the same image: a thumbnail that fills the whole bound by itself is
    // still kept and not dropped as soon as it is stored.
    EXPECT_EQ(paint(1), paint(1));
}

// The preview as a person sees it, wide and narrow, light and dark, with an exported document
// saved once; the shots land in CORVANE_TEST_SHOTS when it is set.
TEST_F(PreviewWidgetTest, LooksRightWideAndNarrowInBothAppearances) {
    using Role = CorvaneAppearance::Role;
    // Exported once and handed to all four previews, since the real export is the slow part and
    // its result does not depend on the appearance.
    const QByteArray pdf = PreviewFixtures::exportedPdf(longDocument(6), PDFExportPreset(Paper::a4, Margins::standard));
    for (const auto appearance : {Platform::PageAppearance::light, Platform::PageAppearance::dark}) {
        // Set before the previews of this appearance are made and kept until they are gone.
        TestSupport::ForcedAppearance forced(appearance);
        for (const int width : {1440, 900}) {
            SCOPED_TRACE(testing::Message() << TestSupport::appearanceName(appearance).toStdString() << " " << width);
            renderer.calls.clear();
            auto preview = make(renderer.closure(), {width, 860});
            TestSupport::showOffscreen(*preview, {width, 860});
            renderer.calls[0]->succeed(pdf);
            ASSERT_TRUE(TestSupport::waitUntil([&] { return showing(*preview); }));
            click(*preview, "pdfSaveButton");
            fileDialogs->chooseSave(QUrl::fromLocalFile(scratch.filePath("Field notes.pdf")));
            settle();
            const QImage shot = TestSupport::grab(
                *preview, QStringLiteral("%1-%2").arg(width >= 1180 ? "wide" : "narrow", TestSupport::appearanceName(appearance)));
            EXPECT_EQ(TestSupport::pixel(shot, {6, 30}), CorvaneAppearance::color(Role::shell)) << "toolbar";
            PDFDocumentArea *area = preview->documentArea();
            // Four pixels in from the view's lower left corner, a spot the fitted page does not
            // reach, so the canvas colour shows.
            const QPoint canvas = area->pageView()->mapTo(preview.get(), QPoint(4, area->pageView()->height() - 4));
            EXPECT_EQ(TestSupport::pixel(shot, canvas), CorvaneAppearance::color(Role::pdfCanvas)) << "canvas";
            const QRectF page = area->pageView()->pageRect();
            // pageRect is in the viewport's coordinates, so it is mapped from there. Six pixels
            // inside the page's corner lies its blank margin, which has to stay white in the dark
            // appearance as well.
            const QPoint paper = area->pageView()->viewport()->mapTo(preview.get(), page.topLeft().toPoint() + QPoint(6, 6));
            EXPECT_EQ(TestSupport::pixel(shot, paper), QColor(Qt::white)) << "paper";
            const QPoint rail = area->rail()->mapTo(preview.get(), QPoint(2, area->rail()->height() - 2));
            EXPECT_EQ(TestSupport::pixel(shot, rail), CorvaneAppearance::color(Role::shell)) << "rail";
        }
    }
}

// The details panel as the wide layout places it: 352 wide, whatever its contents ask for.
TEST(PreviewDetailsTest, FileNameTakesAtMostTwoLinesInsideThePanel) {
    struct Case {
        const char *name;
        int lines;
        bool elided;
    };
    // One name that fits, one that can break at its spaces, and one without spaces, which has to
    // be broken inside the word. The last two are too long for two lines and end in an ellipsis.
    const Case cases[] = {
        {"Field notes.pdf", 1, false},
        {"Notes from the long walk along the northern coast in the late autumn of the year.pdf", 2, true},
        {"Quarterly_report_for_the_northern_region_2026_final_version_with_appendices.pdf", 2, true},
    };
    TestSupport::ForcedAppearance forced(Platform::PageAppearance::light);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        QWidget canvas;
        auto *panel = new PDFExportDetailsPanel(&canvas);
        panel->setFileName(name);
        TestSupport::showOffscreen(canvas, QSize(352, 600));
        // The panel is a plain child without a layout, so its place is set by hand, and the events
        // below let its contents follow.
        panel->setGeometry(0, 0, 352, 600);
        QCoreApplication::processEvents();
        PDFRoleLabel *label = panel->fileNameLabel();
        // QRect::right() is the last column inside the rectangle, so 352 - 79 = 273 as the last
        // column leaves 78 columns free on the right.
        EXPECT_LE(label->geometry().right(), 352 - 79) << "inside the panel's right margin";
        const QStringList lines = label->shownLines();
        ASSERT_EQ(lines.size(), c.lines);
        // The label is exactly as high as the lines it shows, so a short name does not leave an
        // empty second line above the rows that follow.
        EXPECT_EQ(label->height(), c.lines * QFontMetrics(label->font()).lineSpacing());
        for (const QString &line : lines)
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
        EXPECT_EQ(lines.last().endsWith(QStringLiteral("…")), c.elided);
        QString shown = lines.join(QString());
        shown.chop(c.elided ? 1 : 0);
        // A line break swallows the space it falls on, so joined lines may read "longwalk". Spaces
        // are taken out of both sides, and the ellipsis was cut off before, leaving a plain
        // comparison of beginnings.
        EXPECT_TRUE(QString(name).remove(QLatin1Char(' ')).startsWith(shown.remove(QLatin1Char(' '))))
            << shown.toStdString() << ": the name from its start";
        // The case's position in the array, which works because c is a reference to the element
        // and not a copy.
        TestSupport::grab(canvas, QStringLiteral("case-%1").arg(&c - cases));
    }
}

// The fill is the appearance's blue at the state's opacity, over what lies under the button (its
// rounded corner shows it).
TEST(PreviewButtonsTest, PrimaryFillFollowsTheState) {
    struct Look {
        Platform::PageAppearance appearance;
        QColor blue;
    };
    struct State {
        bool enabled, down;
        double opacity;
    };
    for (const Look look : {Look{Platform::PageAppearance::light, QColor(0x35, 0x4B, 0xD1)},
                            Look{Platform::PageAppearance::dark, QColor(0xAF, 0xBA, 0xFF)}}) {
        TestSupport::ForcedAppearance forced(look.appearance);
        PDFPrimaryButton button(QStringLiteral("Save PDF"), {}, 34);
        button.resize(button.sizeHint());
        button.show();
        for (const State c : {State{true, false, 1.0}, State{true, true, 0.8}, State{false, false, 0.45}}) {
            SCOPED_TRACE(testing::Message() << TestSupport::appearanceName(look.appearance).toStdString() << " enabled "
                                            << c.enabled << " down " << c.down);
            button.setEnabled(c.enabled);
            button.setDown(c.down);
            const QImage shot = button.grab().toImage();
            // The corner pixel lies outside the rounded shape and gives the background, which
            // saves the test from assuming a colour for it.
            const QColor under = shot.pixelColor(0, 0);
            // Near the left edge at half height: inside the fill and clear of the title.
            const QColor fill = shot.pixelColor(4, shot.height() / 2);
            // Ordinary alpha blending for one channel. The light blue's red, 53, at 0.45 over a
            // white 255 gives 53 * 0.45 + 255 * 0.55, about 164. The tolerance of 2 takes up
            // rounding.
            auto blend = [&](int b, int u) { return b * c.opacity + u * (1 - c.opacity); };
            EXPECT_NEAR(fill.red(), blend(look.blue.red(), under.red()), 2);
            EXPECT_NEAR(fill.green(), blend(look.blue.green(), under.green()), 2);
            EXPECT_NEAR(fill.blue(), blend(look.blue.blue(), under.blue()), 2);
        }
        EXPECT_EQ(button.sizeHint().height(), 34);
    }
}

} // namespace

namespace {

// The page counter's digits are drawn in cells of one width: in a face whose figures differ in
// width, "11 / 20" and "88 / 20" put " / 20" on the same pixels.
TEST(PDFRoleLabelLook, TabularDigitsKeepTheCountersWidth) {
    CorvaneAppearance::registerFonts();
    std::optional<QFont> proportional;
    for (const QString &family : QFontDatabase::families()) {
        QFont font(family);
        font.setPixelSize(26);
        const QFontMetricsF metrics(font);
        // The face has to differ by at least 1.5 pixels between 1 and 8. Two such digits then
        // differ by 3 or more, enough to move the rest of the text visibly if the cells were not
        // of one width.
        if (std::abs(metrics.horizontalAdvance(QLatin1Char('1')) - metrics.horizontalAdvance(QLatin1Char('8'))) >= 1.5) {
            proportional = font;
            break;
        }
    }
    if (!proportional)
        GTEST_SKIP() << "no face here has figures of differing widths";
    const auto shot = [&](const QString &text) {
        PDFRoleLabel label(text, CorvaneAppearance::Role::ink, 13, QFont::Medium);
        // Replaces the font that the constructor's size and weight led to, so the label is drawn
        // in the face found above.
        label.setFont(*proportional);
        // Centred text moves by half of any change in its width, so digits of uneven width would
        // shift the tail too.
        label.setAlignment(Qt::AlignCenter);
        label.setTabularDigits(true);
        TestSupport::showOffscreen(label, QSize(240, 40));
        return TestSupport::grab(label, text.left(2));
    };
    const QImage ones = shot(QStringLiteral("11 / 20"));
    const QImage eights = shot(QStringLiteral("88 / 20"));
    ASSERT_EQ(ones.size(), eights.size());
    // The part from 10 pixels right of the middle to the edge, which leaves out the leading
    // numbers and keeps the end of the text.
    const QRect tail(ones.width() / 2 + 10, 0, ones.width() / 2 - 10, ones.height());
    EXPECT_TRUE(ones.copy(tail) == eights.copy(tail)) << QFontInfo(*proportional).family().toStdString();
    // Guards the comparison above, which two blank pictures would also pass.
    EXPECT_FALSE(ones == eights) << "the numbers themselves differ";
}

} // namespace

namespace {

// The preview's Tab order once a document shows, light and dark: every control a named stop
// showing focus when reached.
TEST_F(PreviewWidgetTest, EveryTabStopIsNamedAndShowsFocus) {
    ApplicationPalette::follow();
    // Ends the following however the test is left, including the early return of a failed ASSERT.
    // It is declared before the preview and so runs after the preview is destroyed.
    struct Following {
        ~Following() { ApplicationPalette::stopFollowing(); }
    } following;
    auto preview = make(exporterRender(longDocument(3)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return showing(*preview); }, std::chrono::seconds(60)));
    settle();
    // The same preview goes through both appearances, so the dark pass also checks that an open
    // preview takes on the change.
    for (const auto appearance : {Platform::PageAppearance::light, Platform::PageAppearance::dark}) {
        // The default-preset button is missing from the expected stops as well: the preset shown
        // is already the default, so that button is disabled.
        TestSupport::ForcedAppearance forced(appearance);
        SCOPED_TRACE(TestSupport::appearanceName(appearance).toStdString());
        // On the first page Previous is off, so no stop.
        EXPECT_EQ(TestSupport::checkTabOrder(*preview, TestSupport::appearanceName(appearance)),
                  (QStringList{"pdfBackButton", "pdfNextPage", "pdfZoomOut", "pdfFitPage", "pdfZoomIn", "pdfSaveButton",
                               "pdfPaperPicker", "pdfMarginsPicker", "pdfPagesRail", "pdfPageView"}));
    }
}

} // namespace
