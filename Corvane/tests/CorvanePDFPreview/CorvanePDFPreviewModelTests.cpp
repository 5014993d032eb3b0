// The preview's state and render runs with a render closure the test ends by hand: the stored
// default, superseded and cancelled runs, failures, retry, paging and zoom, and saving.
#include "CorvanePDFPreview/CorvanePDFPreviewModel.h"
#include "PreviewFixtures.h"

#include "TestSupport.h"
#include "foundation/UserDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>

#include <memory>

using PreviewFixtures::ControlledRenderer;
using Paper = PDFExportPreset::Paper;
using Margins = PDFExportPreset::Margins;
using Content = CorvanePDFPreviewModel::Content;

namespace {

// Also the preset expected wherever the stored one is missing or unusable.
const PDFExportPreset kA4(Paper::a4, Margins::standard);
const PDFExportPreset kLetterCompact(Paper::usLetter, Margins::compact);

// Models made in one test share the defaults store and the list of render calls, so a test that
// makes several clears renderer.calls between them to keep its indexes starting at 0.
class PreviewModelTest : public ::testing::Test {
protected:
    std::unique_ptr<CorvanePDFPreviewModel> makeModel(const QString &title = QStringLiteral("Notes.md")) {
        return std::make_unique<CorvanePDFPreviewModel>(title, renderer.closure(), defaults);
    }

    // Declared first because the defaults file lies in this folder: the folder is there before the
    // defaults are built and outlasts them.
    TestSupport::ScratchDir scratch;
    Platform::UserDefaults defaults{scratch.filePath("defaults.json")};
    ControlledRenderer renderer;
};

// Looks at what the first run asks for and leaves the render unfinished. Stored data that is
// unreadable or incomplete is rejected as a whole: paper "a3" with compact margins gives A4 with
// standard margins, not A4 compact. The order of the JSON keys makes no difference.
TEST_F(PreviewModelTest, FirstRunRendersOnlyTheStoredDefaultPreset) {
    struct Case {
        const char *name;
        std::optional<QByteArray> stored;
        PDFExportPreset expected;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, kA4},
        {"empty data", QByteArray(), kA4},
        {"not JSON", QByteArray("{paper"), kA4},
        {"margins missing", QByteArray(R"({"paper":"usLetter"})"), kA4},
        {"unknown paper", QByteArray(R"({"paper":"a3","margins":"compact"})"), kA4},
        {"letter compact", QByteArray(R"({"paper":"usLetter","margins":"compact"})"), kLetterCompact},
        {"a4 compact", QByteArray(R"({"margins":"compact","paper":"a4"})"), PDFExportPreset(Paper::a4, Margins::compact)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store, so the value of the case before has to go; "nothing stored"
        // depends on the key being absent.
        defaults.removeObject(CorvanePDFPreviewModel::storedPresetKey);
        if (c.stored)
            defaults.setValue(CorvanePDFPreviewModel::storedPresetKey, *c.stored);
        renderer.calls.clear();
        auto model = makeModel();
        model->start();
        // Comparing the whole list also shows that no other preset was rendered first and then
        // replaced.
        EXPECT_EQ(renderer.presets(), QList<PDFExportPreset>{c.expected});
        EXPECT_TRUE(model->preset() == c.expected);
        EXPECT_TRUE(model->initializedPreset());
        EXPECT_EQ(model->content(), Content::loading);
        EXPECT_TRUE(model->storedDefaultPreset() == c.expected);
    }
}

// Finishes two renders in a row. The page counts 3 and 5 tell the documents apart, and fitRevision
// is expected to rise by one with each document shown.
TEST_F(PreviewModelTest, SuccessShowsTheFirstPageFittedWhateverCameBefore) {
    auto model = makeModel();
    model->start();
    const QByteArray first = PreviewFixtures::pdfWithPages(3);
    renderer.calls[0]->succeed(first);
    // Waits because the result may reach the model through the event loop. It is an ASSERT since
    // the checks below dereference rendered().
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->content() == Content::showing; }));
    EXPECT_EQ(model->pageCount(), 3);
    EXPECT_EQ(model->rendered()->data, first);
    EXPECT_EQ(model->page(), 0);
    EXPECT_EQ(model->zoom(), 1.0);
    EXPECT_EQ(model->fitRevision(), 1);

    // Moves page and zoom off their starting values, so that the later 0 and 1.0 can only come
    // from a reset by the second render.
    model->setPage(2);
    model->setZoom(2.5);
    model->setMargins(Margins::compact);
    EXPECT_EQ(model->content(), Content::loading) << "a changed preset shows the loading state at once";
    EXPECT_EQ(model->currentDocument(), nullptr);
    // Stops the test before calls[1] is indexed if the new margins started no second run.
    ASSERT_EQ(renderer.calls.size(), 2u);
    renderer.calls[1]->succeed(PreviewFixtures::pdfWithPages(5));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->content() == Content::showing; }));
    EXPECT_EQ(model->pageCount(), 5);
    EXPECT_EQ(model->page(), 0);
    EXPECT_EQ(model->zoom(), 1.0);
    EXPECT_EQ(model->fitRevision(), 2);
}

// An earlier, slower render that ends after a newer request changes nothing, whether it ends
// before or after the newer one, with data or with an error.
TEST_F(PreviewModelTest, SupersededRenderIsDroppedWhenItEndsLate) {
    struct Case {
        const char *name;
        bool staleEndsFirst;
        bool staleFails;
    };
    // Pairs both orders of ending with both outcomes of the stale render, four cases in all.
    const Case cases[] = {{"stale ends last", false, false},
                          {"stale ends first", true, false},
                          {"stale fails last", false, true},
                          {"stale fails first", true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        renderer.calls.clear();
        auto model = makeModel();
        model->start();
        model->setPaper(Paper::usLetter);
        ASSERT_EQ(renderer.presets(), (QList<PDFExportPreset>{kA4, PDFExportPreset(Paper::usLetter, Margins::standard)}));
        // Cancelling is only a request: the test can still end the first call, as a renderer that
        // does not notice the token would, and the model has to drop that result by itself.
        EXPECT_TRUE(renderer.calls[0]->token.isCancelled());
        EXPECT_FALSE(renderer.calls[1]->token.isCancelled());

        auto endStale = [&] {
            if (c.staleFails)
                renderer.calls[0]->fail(QStringLiteral("late failure"));
            else
                renderer.calls[0]->succeed(PreviewFixtures::pdfWithPages(7));
            // Runs queued deliveries, so that a stale result wrongly accepted would show up in the
            // checks that follow instead of still waiting in the queue.
            QCoreApplication::processEvents();
        };
        if (c.staleEndsFirst) {
            endStale();
            EXPECT_EQ(model->content(), Content::loading);
            EXPECT_FALSE(model->rendered());
            EXPECT_FALSE(model->failed());
        }
        // Two pages against the stale document's seven, so pageCount() alone tells which one was
        // taken.
        const QByteArray current = PreviewFixtures::pdfWithPages(2, QSizeF(612, 792));
        renderer.calls[1]->succeed(current);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return model->content() == Content::showing; }));
        // Set away from 0 and 1.0 so that a stale success taken late would show as a reset. The
        // fit revision is noted for the same reason.
        model->setPage(1);
        model->setZoom(1.7);
        const qint64 fit = model->fitRevision();
        if (!c.staleEndsFirst)
            endStale();
        EXPECT_EQ(model->rendered()->data, current);
        EXPECT_EQ(model->pageCount(), 2);
        EXPECT_EQ(model->page(), 1);
        EXPECT_EQ(model->zoom(), 1.7);
        EXPECT_EQ(model->fitRevision(), fit);
        EXPECT_FALSE(model->failed());
        // Dropping the stale result must not start another render either.
        EXPECT_EQ(renderer.calls.size(), 2u);
    }
}

TEST_F(PreviewModelTest, ClosingCancelsTheRunningRenderAndItsLateResultLandsNowhere) {
    auto model = makeModel();
    model->start();
    ASSERT_EQ(renderer.calls.size(), 1u);
    // Held by the test itself, so the call can still be ended once the model is gone.
    const auto call = renderer.calls[0];
    EXPECT_FALSE(call->token.isCancelled());
    model.reset();
    EXPECT_TRUE(call->token.isCancelled());
    // Ends the render with a valid PDF after the model's destruction. Passing means that
    // delivering it touches no destroyed model and asks for no new render.
    call->succeed(PreviewFixtures::pdfWithPages(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(renderer.calls.size(), 1u);
}

TEST_F(PreviewModelTest, FailuresShowTheirTextAndTryAgainRendersTheSamePresetAgain) {
    // With thrown set, the render fails and its text has to appear unchanged, markup and %1
    // included. Without it the render succeeds with data that is no usable PDF, and the model's
    // own message is expected.
    struct Case {
        const char *name;
        std::optional<QString> thrown;
        QByteArray data;
        QString shown;
    };
    const QString invalid = QStringLiteral("The generated PDF could not be opened.");
    const Case cases[] = {
        {"renderer error", QStringLiteral("The document did not finish rendering before the PDF timeout."), {},
         QStringLiteral("The document did not finish rendering before the PDF timeout.")},
        {"error text with markup", QStringLiteral("<b>50%</b> %1 & more"), {}, QStringLiteral("<b>50%</b> %1 & more")},
        {"not a PDF", std::nullopt, QByteArray("plain text, no PDF"), invalid},
        {"empty bytes", std::nullopt, QByteArray(), invalid},
        {"truncated PDF", std::nullopt, PreviewFixtures::pdfWithPages(2).left(300), invalid},
        {"no pages", std::nullopt, PreviewFixtures::pdfWithoutPages(), invalid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        renderer.calls.clear();
        // Stores a preset other than the fallback, so that the check after retry() can tell a
        // repeat of the same preset from a return to A4 standard.
        defaults.setValue(CorvanePDFPreviewModel::storedPresetKey, kLetterCompact.encode());
        auto model = makeModel();
        model->start();
        ASSERT_EQ(renderer.calls.size(), 1u);
        if (c.thrown)
            renderer.calls[0]->fail(*c.thrown);
        else
            renderer.calls[0]->succeed(c.data);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return model->content() == Content::failed; }));
        EXPECT_EQ(model->currentFailureMessage().value_or(QString()), c.shown);
        EXPECT_EQ(model->pageCount(), 0);
        EXPECT_FALSE(model->canGoToNextPage());

        // The failure has to give way to loading at once, before the new render ends; the good PDF
        // afterwards shows that the model recovers fully.
        model->retry();
        EXPECT_EQ(model->content(), Content::loading);
        ASSERT_EQ(renderer.calls.size(), 2u);
        EXPECT_TRUE(renderer.calls[1]->preset == kLetterCompact);
        // The model is new in each case, so one retry brings the revision to 1.
        EXPECT_EQ(model->revision(), 1);
        renderer.calls[1]->succeed(PreviewFixtures::pdfWithPages(1));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return model->content() == Content::showing; }));
    }
}

TEST_F(PreviewModelTest, PagingStaysInsideTheDocument) {
    auto model = makeModel();
    model->start();
    EXPECT_FALSE(model->canGoToPreviousPage());
    EXPECT_FALSE(model->canGoToNextPage()) << "nothing to page through while loading";
    renderer.calls[0]->succeed(PreviewFixtures::pdfWithPages(3));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->content() == Content::showing; }));
    struct Step {
        void (CorvanePDFPreviewModel::*action)();
        qint64 page;
        bool previous, next;
    };
    // Pages count from 0, so three pages run from 0 to 2. The steps build on each other: the first
    // goes back from page 0 and stays there, the fourth goes forward from page 2 and stays there.
    // Neither end wraps round.
    const Step steps[] = {
        {&CorvanePDFPreviewModel::previousPage, 0, false, true}, {&CorvanePDFPreviewModel::nextPage, 1, true, true},
        {&CorvanePDFPreviewModel::nextPage, 2, true, false},     {&CorvanePDFPreviewModel::nextPage, 2, true, false},
        {&CorvanePDFPreviewModel::previousPage, 1, true, true},
    };
    for (const Step &s : steps) {
        (model.get()->*s.action)();
        EXPECT_EQ(model->page(), s.page);
        EXPECT_EQ(model->canGoToPreviousPage(), s.previous);
        EXPECT_EQ(model->canGoToNextPage(), s.next);
    }
}

// Page 0 is both the first and the last here, so both directions have to be off at once.
TEST_F(PreviewModelTest, OnePageDocumentHasNowhereToGo) {
    auto model = makeModel();
    model->start();
    renderer.calls[0]->succeed(PreviewFixtures::pdfWithPages(1));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->content() == Content::showing; }));
    EXPECT_FALSE(model->canGoToPreviousPage());
    EXPECT_FALSE(model->canGoToNextPage());
}

TEST_F(PreviewModelTest, ZoomStepsStopAtTheirLimits) {
    struct Case {
        void (CorvanePDFPreviewModel::*step)();
        std::vector<double> expected;
    };
    // The expected values divide or multiply by 1.2 and stop at 0.25 and 4.0. Going out, 1 / 1.2 =
    // 0.8333, and 0.2791 / 1.2 = 0.2326 becomes 0.25. Going in, 3.5832 * 1.2 = 4.2998 becomes 4.0.
    // The repeated last value shows that a further step at the limit changes nothing.
    const Case cases[] = {
        {&CorvanePDFPreviewModel::zoomOut, {0.8333, 0.6944, 0.5787, 0.4823, 0.4019, 0.3349, 0.2791, 0.25, 0.25}},
        {&CorvanePDFPreviewModel::zoomIn, {1.2, 1.44, 1.728, 2.0736, 2.4883, 2.986, 3.5832, 4.0, 4.0}},
    };
    for (const Case &c : cases) {
        // A new model brings the zoom back to 1.0 for the other direction. None is started, so
        // zooming has to work without a document.
        auto model = makeModel();
        for (double expected : c.expected) {
            (model.get()->*c.step)();
            EXPECT_NEAR(model->zoom(), expected, 0.0001);
        }
    }
    auto model = makeModel();
    // Two calls in a row count as two, although the zoom was already 1.0 before them.
    model->fitPage();
    model->fitPage();
    EXPECT_EQ(model->fitRevision(), 2);
}

TEST_F(PreviewModelTest, StoringTheDefaultMakesTheNextPreviewOpenWithIt) {
    auto model = makeModel();
    model->start();
    EXPECT_TRUE(model->storedDefaultPreset() == model->preset()) << "nothing stored counts as A4 standard";
    model->setPaper(Paper::usLetter);
    EXPECT_FALSE(model->storedDefaultPreset() == model->preset());
    model->storeDefaultPreset();
    EXPECT_TRUE(model->storedDefaultPreset() == model->preset());
    // Compares the stored bytes exactly, with margins before paper and no spaces, so a change of
    // encoding fails here even if it still decodes to the same preset.
    EXPECT_EQ(model->storedPreset(), QByteArray(R"({"margins":"standard","paper":"usLetter"})"));
    EXPECT_EQ(renderer.calls.size(), 2u) << "storing the default renders nothing";
    model.reset();

    // Cleared so that the list holds just the new model's request, which has to be the stored
    // preset from the start.
    renderer.calls.clear();
    auto next = makeModel();
    next->start();
    EXPECT_EQ(renderer.presets(), QList<PDFExportPreset>{PDFExportPreset(Paper::usLetter, Margins::standard)});
}

// Only the last suffix gives way to .pdf, so "a.b.markdown" keeps its "a.b". A leading dot starts
// no suffix, which turns ".md" into ".md.pdf", while a trailing dot goes with its empty suffix,
// which turns "a." into "a.pdf". An empty title becomes "Document.pdf".
TEST(PreviewFileName, SuggestedNameDropsOnlyARealExtension) {
    const std::pair<const char *, const char *> cases[] = {
        {"Notes.md", "Notes.pdf"},       {"Untitled", "Untitled.pdf"}, {"", "Document.pdf"},
        {"a.b.markdown", "a.b.pdf"},     {".md", ".md.pdf"},           {"a.", "a.pdf"},
        {"Read me.MD", "Read me.pdf"},   {"Résumé.mdown", "Résumé.pdf"},
    };
    for (const auto &[title, expected] : cases)
        EXPECT_EQ(CorvanePDFPreviewModel::suggestedFileName(QString::fromUtf8(title)), QString::fromUtf8(expected))
            << title;
}

// Begins each save test with a finished two-page PDF on show and keeps its bytes for comparison
// with the written file.
class PreviewSaveTest : public PreviewModelTest {
protected:
    void SetUp() override {
        model = makeModel();
        model->start();
        shown = PreviewFixtures::pdfWithPages(2);
        renderer.calls[0]->succeed(shown);
        // A fatal failure in SetUp() keeps the test body from running, so the bodies can count on
        // a document being there to save.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return model->content() == Content::showing; }));
    }

    // As a member of the derived fixture it is destroyed before the base's renderer and defaults,
    // from which it was made.
    std::unique_ptr<CorvanePDFPreviewModel> model;
    QByteArray shown;
};

TEST_F(PreviewSaveTest, SavingWritesExactlyTheRenderedBytes) {
    // Saving has two steps: renderForSave() takes the finished PDF, and writeSavedPDF() writes
    // what was taken to a path chosen afterwards.
    const auto taken = model->renderForSave();
    ASSERT_TRUE(taken);
    const QString path = scratch.filePath("out/Notes.pdf");
    QDir().mkpath(scratch.filePath("out"));
    model->writeSavedPDF(*taken, path);
    EXPECT_EQ(TestSupport::fileContents(path), shown);
    EXPECT_EQ(model->savedURL(), QUrl::fromLocalFile(path));
    EXPECT_FALSE(model->saveError());
    // Equal bytes show a faithful copy; qpdf adds an independent check that the file is a sound
    // PDF, and its output is printed on failure.
    const auto check = TestSupport::runTool("qpdf", {"--check", path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();

    // The render this starts is left unfinished, so the model has no current PDF during the two
    // checks below.
    model->setMargins(Margins::compact);
    EXPECT_FALSE(model->savedURL()) << "a changed preset ends the saved state";
    EXPECT_FALSE(model->renderForSave()) << "nothing to save while the new preset renders";
}

// A planted link as the destination: the link gives way to the PDF; what it named is kept.
TEST_F(PreviewSaveTest, ALinkedDestinationIsReplacedAndItsTargetKept) {
    const QString link = scratch.plantLink(QStringLiteral("out/Notes.pdf"), QStringLiteral("home/.bashrc"), "export PATH\n");
    model->writeSavedPDF(*model->renderForSave(), link);
    EXPECT_FALSE(model->saveError());
    // Writing through the link would leave it a link and put the PDF into its target, so the link,
    // the new file and the target are checked separately.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TestSupport::fileContents(link), shown);
    EXPECT_EQ(TestSupport::fileContents(scratch.filePath(QStringLiteral("home/.bashrc"))), QByteArray("export PATH\n"));
}

// Plays a preset change between taking the PDF and naming its file. The two-page PDF taken first
// has to be written, not the four-page one now on show. savedURL() stays unset, since the file
// does not hold the document being shown, yet the save is no error.
TEST_F(PreviewSaveTest, PresetChangedWhileChoosingTheFileSavesTheEarlierPdf) {
    const auto taken = model->renderForSave();
    ASSERT_TRUE(taken);
    model->setPaper(Paper::usLetter);
    renderer.calls[1]->succeed(PreviewFixtures::pdfWithPages(4, QSizeF(612, 792)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->content() == Content::showing; }));
    const QString path = scratch.filePath("Notes.pdf");
    model->writeSavedPDF(*taken, path);
    EXPECT_EQ(TestSupport::fileContents(path), shown);
    EXPECT_FALSE(model->savedURL());
    EXPECT_FALSE(model->saveError());
}

// A read-only mount: tests run as root, whom file modes do not stop.
class ReadOnlyMount {
public:
    // Mounts writable at first, so that a file can be placed in it before makeReadOnly(). If the
    // mount fails, the path stays a plain folder and m_mounted false.
    explicit ReadOnlyMount(const QString &path) : m_path(path) {
        QDir().mkpath(path);
        m_mounted = TestSupport::runTool("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", path}).exitCode == 0;
    }
    bool makeReadOnly() {
        return m_mounted && TestSupport::runTool("mount", {"-o", "remount,ro", m_path}).exitCode == 0;
    }
    // Has to unmount before the scratch folder is cleared. That order holds because the test keeps
    // this object as a local, which goes before the fixture's members.
    ~ReadOnlyMount() {
        if (m_mounted)
            TestSupport::runTool("umount", {m_path});
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_path;
    bool m_mounted = false;
};

TEST_F(PreviewSaveTest, FailedSaveKeepsTheEarlierFileAndTheSavedState) {
    const QString folder = scratch.filePath("ro");
    ReadOnlyMount mount(folder);
    if (!mount.mounted())
        GTEST_SKIP() << "mounting needs root";
    const QString path = folder + QStringLiteral("/Notes.pdf");
    const QByteArray earlier("earlier file");
    // Written while the mount still accepts writes; it plays the earlier save that has to survive.
    QFile seed(path);
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write(earlier);
    seed.close();
    // A successful save elsewhere gives the model a saved state for the failures below to leave
    // alone.
    const QString other = scratch.filePath("Saved.pdf");
    model->writeSavedPDF(*model->renderForSave(), other);
    ASSERT_EQ(model->savedURL(), QUrl::fromLocalFile(other));
    ASSERT_TRUE(mount.makeReadOnly());

    // Tries an existing file and a new name, since overwriting and creating may fail at different
    // points. The error has to name the file in both cases.
    for (const QString &target : {path, folder + QStringLiteral("/New.pdf")}) {
        SCOPED_TRACE(target.toStdString());
        model->writeSavedPDF(*model->renderForSave(), target);
        ASSERT_TRUE(model->saveError());
        EXPECT_THAT(model->saveError()->toStdString(), ::testing::HasSubstr(QFileInfo(target).fileName().toStdString()));
        // Cleared in each round, so an error seen in the second round comes from its own save.
        model->dismissSaveError();
    }
    EXPECT_EQ(TestSupport::fileContents(path), earlier);
    // Hidden files are listed too, so a temporary file left behind under a dotted name would be
    // found, as would New.pdf.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Notes.pdf"});
    EXPECT_EQ(model->savedURL(), QUrl::fromLocalFile(other)) << "the earlier saved state stays";
    EXPECT_EQ(model->content(), Content::showing);
    EXPECT_FALSE(model->saveError());
}

} // namespace
