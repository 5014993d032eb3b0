/*
 * Checks how HTMLExporter turns a rendered page into one self-contained HTML file. Most tests hand
 * a small page to inlinedPage() and compare the returned string, or catch the ExportError it
 * throws and look at its kind, asset name or description. A shared fixture lays out a notes folder
 * on disk, and the file URL of its document is the base from which relative image sources are
 * found. Later tests run exportDocument() and compare the written file with what inlinedPage()
 * gives for the same input. The browser tests load the written page in Qt WebEngine and ask it by
 * script what it shows and what it ran.
 */
#include "HTMLTemplate.h"
#include "MarkdownRenderer.h"
#include "RenderCustomization.h"
#include "TestSupport.h"
#include "WebTestSupport.h"
#include "export/ExportError.h"
#include "export/HTMLExporter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

using TestSupport::ScratchDir;
using Kind = ExportError::Kind;

namespace {

// Encodes a filled square as PNG in memory. QBuffer writes straight into the byte array, so the
// array is complete once save() returns. The side length later tells images apart in the browser:
// the default gives 4 pixels, the blue image of the page test has 8.
QByteArray pngBytes(QColor colour, int size = 4) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds the expected replacement without the exporter's help, so a mistake in its encoding cannot
// hide on both sides of a comparison. toBase64() adds no line breaks.
QString dataURI(const char *type, const QByteArray &bytes) {
    return QStringLiteral("data:%1;base64,%2").arg(QLatin1String(type), QString::fromLatin1(bytes.toBase64()));
}

// Input and expected page get the same frame, so comparing two results shows just what inlining
// changed inside the article.
QString articleWith(const QString &content) {
    return QStringLiteral("<html><head><title>t</title></head><body><article class=\"markdown-body\">") + content +
           QStringLiteral("</article></body></html>");
}

// An empty result means that inlinedPage() returned a page. Exceptions of other types pass through
// and fail the calling test. An empty source stands for a document that has not been saved.
std::optional<ExportError> failureOf(const QString &html, const std::optional<QUrl> &source) {
    try {
        HTMLExporter::inlinedPage(html, source);
    } catch (const ExportError &error) {
        return error;
    }
    return std::nullopt;
}

// A notes folder with a document, images beside it, below it and above it, and files that must
// never be embedded.
class HTMLExporterSources : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so tests may add or delete files without affecting one
    // another. Several files hold plain text under an image name: the exporter is expected to go
    // by the name, not to decode the content.
    void SetUp() override {
        document = dir.write(QStringLiteral("notes/doc.md"), "# Doc");
        source = QUrl::fromLocalFile(document);
        png = pngBytes(Qt::red);
        dir.write(QStringLiteral("notes/img/p.png"), png);
        dir.write(QStringLiteral("notes/it's a&b.png"), png);
        dir.write(QStringLiteral("notes/PHOTO.JPG"), "jpeg bytes");
        dir.write(QStringLiteral("notes/scan.tiff"), "tiff bytes");
        dir.write(QStringLiteral("notes/vector.svg"), "<svg/>");
        dir.write(QStringLiteral("assets/shared.png"), png);
        dir.write(QStringLiteral("notes/secret.txt"), "password");
        dir.write(QStringLiteral("notes/id_rsa"), "PRIVATE KEY");
        // QFile::link takes the target first and the new link second. key.png therefore has the
        // name of an image but leads to a file without an image extension, while alias.png below
        // leads to a real image outside the notes folder. Together they separate a check on the
        // link's target from a check on its own name.
        QFile::link(dir.filePath(QStringLiteral("notes/id_rsa")), dir.filePath(QStringLiteral("notes/key.png")));
        QFile::link(dir.filePath(QStringLiteral("assets/shared.png")), dir.filePath(QStringLiteral("notes/alias.png")));
        // A directory with an image extension passes a check by name alone, so it must be turned
        // down for not being a file.
        QDir().mkpath(dir.filePath(QStringLiteral("notes/folder.png")));
        // Opening a FIFO for reading normally waits for a writer, and there is none here. An
        // exporter that opened it that way before checking the file type would hang the test.
        dir.makeFifo(QStringLiteral("notes/pipe.png"));
    }

    ScratchDir dir;
    QString document;
    // The base for relative sources, for example img/p.png becomes notes/img/p.png. Tests pass it
    // explicitly, so that some can pass no source instead.
    QUrl source;
    // The bytes shared by the PNG files written in SetUp(), kept to build the expected data URI.
    QByteArray png;
};

} // namespace

// Extensions match in either case, and an unknown or empty one falls back to
// application/octet-stream instead of failing.
TEST(HTMLExporter, FormatAndMediaTypes) {
    EXPECT_EQ(HTMLExporter().format(), ExportFormat(QStringLiteral("kesto.export.html"), QStringLiteral("HTML Export"),
                                                    QStringLiteral("html"), QStringLiteral("text/html")));
    const std::pair<const char *, const char *> types[] = {
        {"png", "image/png"}, {"PNG", "image/png"}, {"jpg", "image/jpeg"}, {"JPEG", "image/jpeg"},
        {"gif", "image/gif"}, {"svg", "image/svg+xml"}, {"webp", "image/webp"}, {"tiff", "application/octet-stream"},
        {"", "application/octet-stream"}};
    for (const auto &[extension, type] : types)
        EXPECT_EQ(HTMLExporter::mediaType(QString::fromLatin1(extension)), QString::fromLatin1(type)) << extension;
    // An error made from a kind alone has this general text. The descriptions that name an image
    // are checked in RefusalsNameTheImageAndTheReason.
    EXPECT_EQ(ExportError(Kind::remoteAssetNotAllowed).errorDescription(),
              QStringLiteral("The operation couldn’t be completed. (NubrellKestoKit.ExportError error 2.)"));
}

// Each source is expected to become a data URI in place. An HTML attribute is decoded in two
// steps: it&#x27;s%20a&amp;b.png first becomes it's%20a&b.png through its entities, then it's
// a&b.png through its percent escape, which is the name on disk.
TEST_F(HTMLExporterSources, EmbeddedSources) {
    const QString pngURI = dataURI("image/png", png);
    struct Case {
        QString src;
        QString expected;
    };
    // A leading slash does not mean the root of the file system: /img/p.png is found at
    // notes/img/p.png. scan.tiff shows that being accepted as an image and having a media type of
    // its own are separate matters: it is embedded, but as application/octet-stream. A file URL
    // may name an image outside the notes folder, and its scheme may be in capitals. A source that
    // already is a data URI stays as it is.
    const Case cases[] = {
        {QStringLiteral("img/p.png"), pngURI},
        {QStringLiteral("./img/../img/p.png"), pngURI},
        {QStringLiteral("../assets/shared.png"), pngURI},
        {QStringLiteral("alias.png"), pngURI}, // a link to an image elsewhere
        {QStringLiteral("/img/p.png"), pngURI}, // still below the document's folder
        {QStringLiteral("it&#x27;s%20a&amp;b.png"), pngURI}, // cmark-gfm's form of "it's a&b.png"
        {QStringLiteral("it&#39;s a&amp;b.png"), pngURI},
        {QStringLiteral("PHOTO.JPG"), dataURI("image/jpeg", "jpeg bytes")},
        {QStringLiteral("scan.tiff"), dataURI("application/octet-stream", "tiff bytes")},
        {QStringLiteral("vector.svg"), dataURI("image/svg+xml", "<svg/>")},
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("assets/shared.png"))).toString(), pngURI},
        {QStringLiteral("FILE://") + dir.filePath(QStringLiteral("assets/shared.png")), pngURI},
        {QStringLiteral("data:image/gif;base64,R0lGOD"), QStringLiteral("data:image/gif;base64,R0lGOD")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.src.toStdString());
        const QString html = articleWith(QStringLiteral("<p><img src=\"%1\" alt=\"x\" /></p>").arg(c.src));
        // The whole page is compared, so the alt attribute, the spacing and the closing slash must
        // survive as well as the source being replaced.
        EXPECT_EQ(HTMLExporter::inlinedPage(html, source),
                  articleWith(QStringLiteral("<p><img src=\"%1\" alt=\"x\" /></p>").arg(c.expected)));
    }
}

TEST_F(HTMLExporterSources, RefusedSourcesFailNamingTheFile) {
    struct Case {
        QString src;
        Kind kind;
        // The last part of the path as looked up, or empty for sources refused as remote, where no
        // file is looked for.
        std::optional<QString> name;
    };
    // The scheme decides the kind. C:/images/x.png reads as a URL with scheme C and counts as
    // remote, and so does DATA: in capitals. //cdn.example.com/x.png has no scheme, so it is
    // looked up as a local path and fails there. In p.png?v=2 the query stays part of the file
    // name. /etc/passwd is refused although such a file usually exists, since its name is not that
    // of an image.
    const Case cases[] = {
        {QStringLiteral("https://example.com/badge.svg"), Kind::remoteAssetNotAllowed, std::nullopt},
        {QStringLiteral("//cdn.example.com/x.png"), Kind::assetReadFailed, QStringLiteral("x.png")},
        {QStringLiteral("DATA:image/png;base64,AAAA"), Kind::remoteAssetNotAllowed, std::nullopt},
        {QStringLiteral("C:/images/x.png"), Kind::remoteAssetNotAllowed, std::nullopt},
        {QStringLiteral("missing.png"), Kind::assetReadFailed, QStringLiteral("missing.png")},
        {QStringLiteral("secret.txt"), Kind::assetReadFailed, QStringLiteral("secret.txt")},
        {QStringLiteral("id_rsa"), Kind::assetReadFailed, QStringLiteral("id_rsa")},
        {QStringLiteral("key.png"), Kind::assetReadFailed, QStringLiteral("key.png")}, // a link to a key
        {QStringLiteral("folder.png"), Kind::assetReadFailed, QStringLiteral("folder.png")},
        {QStringLiteral("pipe.png"), Kind::assetReadFailed, QStringLiteral("pipe.png")}, // never blocks
        {QStringLiteral("file:img/p.png"), Kind::assetReadFailed, QStringLiteral("p.png")},
        {QStringLiteral("file:///etc/passwd"), Kind::assetReadFailed, QStringLiteral("passwd")},
        {QStringLiteral("file://server/share/x.png"), Kind::assetReadFailed, QStringLiteral("x.png")},
        {QStringLiteral("p.png?v=2"), Kind::assetReadFailed, QStringLiteral("p.png?v=2")},
        {QString(), Kind::assetReadFailed, QStringLiteral("notes")}, // the document's folder itself
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.src.toStdString());
        // Single quotes here, double quotes in most other tests: both forms must be recognised.
        const auto error = failureOf(articleWith(QStringLiteral("<img src='%1'>").arg(c.src)), source);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        // Both sides are optional, so a remote refusal that carried a name would fail as surely as
        // a wrong name.
        EXPECT_EQ(error->assetName(), c.name);
    }
}

// The alert shows the description: it names the image as the document wrote it and why it stops the export.
TEST_F(HTMLExporterSources, RefusalsNameTheImageAndTheReason) {
    // One byte more than the cap for a single image, the smallest size that must fail.
    dir.write(QStringLiteral("notes/over.png"), QByteArray(HTMLExporter::kMaxImageBytes + 1, 'a'));
    dir.write(QStringLiteral("notes/empty.png"), "");
    // Three files of exactly the cap for one image add up to the cap for a page, so each passes
    // alone and together they leave no room for another. With img/p.png placed before them, that
    // small image is the one reported.
    const QByteArray full(HTMLExporter::kMaxImageBytes, 'a');
    for (const char *name : {"big1.png", "big2.png", "big3.png"})
        dir.write(QStringLiteral("notes/") + QLatin1String(name), full);
    // Descriptions quote the source in decoded form: &amp; is shown as & and %20 as a space. The
    // path is kept as written in the document, so figures/my chart.png appears with its folder,
    // unlike assetName(), which holds just the last part.
    const struct {
        QString html;
        std::optional<QUrl> source;
        QString description;
    } cases[] = {
        {QStringLiteral("<img src=\"https://img.example.com/badge.svg?a=1&amp;b=2\">"), source,
         QStringLiteral("The image \u201Chttps://img.example.com/badge.svg?a=1&b=2\u201D cannot be embedded: it is on the web, "
                        "and only images on this computer are embedded.")},
        {QStringLiteral("<img src=\"figures/my%20chart.png\">"), source,
         QStringLiteral("The image \u201Cfigures/my chart.png\u201D cannot be embedded: no file was found there.")},
        {QStringLiteral("<img src=\"secret.txt\">"), source,
         QStringLiteral("The image \u201Csecret.txt\u201D cannot be embedded: its name is not that of an image type.")},
        {QStringLiteral("<img src=\"over.png\">"), source,
         QStringLiteral("The image \u201Cover.png\u201D cannot be embedded: it is larger than 8 MB, the most embedded for one image.")},
        {QStringLiteral("<img src=\"p.png\"><img src=\"big1.png\"><img src=\"big2.png\"><img src=\"big3.png\">").replace(
             QStringLiteral("p.png"), QStringLiteral("img/p.png")),
         source,
         QStringLiteral("The image \u201Cimg/p.png\u201D cannot be embedded: the document's images pass 24 MB in all, the most "
                        "embedded for one page.")},
        {QStringLiteral("<img src=\"empty.png\">"), source,
         QStringLiteral("The image \u201Cempty.png\u201D cannot be embedded: the file is empty.")},
        {QStringLiteral("<img src=\"folder.png\">"), source,
         QStringLiteral("The image \u201Cfolder.png\u201D cannot be embedded: it is not a file.")},
        {QStringLiteral("<img src=\"img/p.png\">"), std::nullopt,
         QStringLiteral("The image \u201Cimg/p.png\u201D cannot be embedded: the document is not saved, so its folder is unknown.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.html.toStdString());
        const auto error = failureOf(articleWith(c.html), c.source);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->errorDescription(), c.description);
    }
}

// Even an absolute file URL needs a source document, although its path could be found without one.
// The rule depends on the image being local, not on whether the folder is needed to find it.
TEST_F(HTMLExporterSources, LocalSourcesNeedASavedDocument) {
    for (const QString &src : {QStringLiteral("img/p.png"), QUrl::fromLocalFile(dir.filePath(QStringLiteral("assets/shared.png"))).toString()}) {
        const auto error = failureOf(articleWith(QStringLiteral("<img src=\"%1\">").arg(src)), std::nullopt);
        ASSERT_TRUE(error) << src.toStdString();
        EXPECT_EQ(error->kind(), Kind::missingSourceDocument);
    }
    // A remote source fails as remote even then; a data URI needs nothing.
    EXPECT_EQ(failureOf(articleWith(QStringLiteral("<img src=\"http://x/y.png\">")), std::nullopt)->kind(), Kind::remoteAssetNotAllowed);
    // Nothing is read from disk for a data URI, so an unsaved document with such images can still
    // be inlined.
    EXPECT_FALSE(failureOf(articleWith(QStringLiteral("<img src=\"data:,x\">")), std::nullopt));
}

TEST_F(HTMLExporterSources, OnlyTheFirstArticleAndQuotedSourcesAreTouched) {
    // The input mixes sources that must stay with those that must change. Images before the first
    // article and in the second one are left alone, as are an unquoted source and one with a line
    // break in its value. Tag names match in any case. At most one value per img tag is replaced,
    // the first quoted one that matches, and data-src counts: in the IMG tag it is replaced and
    // the later SRC stays.
    const QString untouched = QStringLiteral(
        "<html><head><!-- no article here --></head><body><img src=\"outside.png\">"
        "<article class=\"markdown-body\"><img src=img/p.png><IMG data-src=\"img/p.png\" SRC=\"ignored.png\">"
        "<img src=\"img/\np.png\"><img src=\"img/p.png\"></article>"
        "<article><img src=\"second.png\"></article></body></html>");
    // One arg() call fills both places marked %1, since arg() replaces every occurrence of the
    // lowest marker.
    const QString expected = QStringLiteral(
        "<html><head><!-- no article here --></head><body><img src=\"outside.png\">"
        "<article class=\"markdown-body\"><img src=img/p.png><IMG data-src=\"%1\" SRC=\"ignored.png\">"
        "<img src=\"img/\np.png\"><img src=\"%1\"></article>"
        "<article><img src=\"second.png\"></article></body></html>").arg(dataURI("image/png", png));
    EXPECT_EQ(HTMLExporter::inlinedPage(untouched, source), expected);

    // Without an article the page comes back unchanged. missing.png does not exist, so an attempt
    // to read it would have thrown.
    const QString noArticle = QStringLiteral("<html><body><img src=\"missing.png\"></body></html>");
    EXPECT_EQ(HTMLExporter::inlinedPage(noArticle, source), noArticle);
}

// The page cap is three times the image cap, 3 * 8388608 = 25165824, and both are inclusive: three
// full images pass, and one more byte does not.
TEST_F(HTMLExporterSources, SizeCapsPerImageAndPage) {
    const qint64 cap = HTMLExporter::kMaxImageBytes;
    ASSERT_EQ(cap, 8388608);
    ASSERT_EQ(HTMLExporter::kMaxPageImageBytes, 25165824);
    const QByteArray full(cap, 'a');
    for (const char *name : {"big1.png", "big2.png", "big3.png"})
        dir.write(QStringLiteral("notes/") + QLatin1String(name), full);
    dir.write(QStringLiteral("notes/over.png"), full + 'b');
    dir.write(QStringLiteral("notes/tiny.png"), "t");

    // Builds a page with one img tag per name, in the given order. Empty names give the same tags
    // with empty sources, which serves as the base length for the size check below.
    const auto images = [](std::initializer_list<const char *> names) {
        QString html;
        for (const char *name : names)
            html += QStringLiteral("<img src=\"%1\">").arg(QLatin1String(name));
        return articleWith(html);
    };
    // 22 is the length of "data:image/png;base64,". Each full file of 8388608 bytes becomes
    // 11184812 base64 characters, so three of them exceed the page cap as text. That they pass
    // shows that the cap counts file bytes, not encoded ones.
    EXPECT_EQ(HTMLExporter::inlinedPage(images({"big1.png", "big2.png", "big3.png"}), source).size(),
              images({"", "", ""}).size() + 3 * (22 + full.toBase64().size()));

    const auto over = failureOf(images({"over.png"}), source);
    ASSERT_TRUE(over);
    EXPECT_EQ(*over, ExportError::assetReadFailed(QStringLiteral("over.png")));
    // Images are taken from the end: with three full ones after it, even a one-byte image is over.
    const auto fourth = failureOf(images({"tiny.png", "big1.png", "big2.png", "big3.png"}), source);
    // The three full images bring the total to 25165824, and tiny.png would make it 25165825. The
    // error names the image that did not fit, not the large ones that used up the room.
    ASSERT_TRUE(fourth);
    EXPECT_EQ(*fourth, ExportError::assetReadFailed(QStringLiteral("tiny.png")));
}

TEST_F(HTMLExporterSources, ExportWritesUTF8AtomicallyOrNothing) {
    const QString destination = dir.filePath(QStringLiteral("out/page.html"));
    // The folder has to be made first: the exporter does not create it, as the last part of this
    // test shows with the folder "missing".
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    // Letters outside ASCII make the encoding visible, since in UTF-8 they take more than one byte
    // each.
    const QString html = articleWith(QStringLiteral("<p>Grüße ✓</p><img src=\"img/p.png\">"));
    TestSupport::await(HTMLExporter().exportDocument(
        ExportRequest(html, RenderContext(source, QStringLiteral("doc"), RenderPurpose::htmlExport), QUrl::fromLocalFile(destination))));
    // The file must hold the inlined page and nothing else, with no byte order mark added.
    EXPECT_EQ(TestSupport::fileContents(destination), HTMLExporter::inlinedPage(html, source).toUtf8());

    // A failing image leaves the earlier file as it was.
    try {
        // The destination already holds a good page. Images have to be resolved before the file is
        // replaced, or this refusal would leave it empty or cut short.
        TestSupport::await(HTMLExporter().exportDocument(ExportRequest(
            articleWith(QStringLiteral("<img src=\"https://x/y.png\">")),
            RenderContext(source, QStringLiteral("doc"), RenderPurpose::htmlExport), QUrl::fromLocalFile(destination))));
        // Reached only if no exception came. Without this line a successful export would let the
        // test pass without checking anything.
        ADD_FAILURE() << "exported";
    } catch (const ExportError &error) {
        EXPECT_EQ(error.kind(), Kind::remoteAssetNotAllowed);
    }
    EXPECT_EQ(TestSupport::fileContents(destination), HTMLExporter::inlinedPage(html, source).toUtf8());

    try {
        TestSupport::await(HTMLExporter().exportDocument(
            ExportRequest(html, RenderContext(source, QStringLiteral("doc"), RenderPurpose::htmlExport),
                          QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing/page.html"))))));
        ADD_FAILURE() << "exported";
    } catch (const ExportError &error) {
        EXPECT_EQ(error.kind(), Kind::writeFailed);
    }
}

// A planted link as the destination: the link gives way to the new page; what it named is kept.
TEST_F(HTMLExporterSources, ALinkedDestinationIsReplacedAndItsTargetKept) {
    // The destination is a link to a file in another folder. Opening it for writing in the usual
    // way would follow the link and overwrite that file.
    const QString link = dir.plantLink(QStringLiteral("out/notes.html"), QStringLiteral("home/.bashrc"), "export PATH\n");
    const QString html = articleWith(QStringLiteral("<p>Grüße</p>"));
    TestSupport::await(HTMLExporter().exportDocument(
        ExportRequest(html, RenderContext(source, QStringLiteral("doc"), RenderPurpose::htmlExport), QUrl::fromLocalFile(link))));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TestSupport::fileContents(link), HTMLExporter::inlinedPage(html, source).toUtf8());
    EXPECT_EQ(TestSupport::fileContents(dir.filePath(QStringLiteral("home/.bashrc"))), QByteArray("export PATH\n"));
    // Hidden files are listed too, so a temporary file left beside the page would show up here
    // even if its name began with a dot.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden), QStringList{"notes.html"});
}

namespace {

// Notes each request the profile makes and lets it go ahead, as it never calls block(). The page
// thus behaves as usual while the test learns what it asked for.
class RequestRecorder : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override { urls.append(info.requestUrl()); }
    QList<QUrl> urls;
};

} // namespace

// The exported page in a browser engine: every image shows, and nothing is fetched but the file.
TEST_F(HTMLExporterSources, ExportedPageShowsItsImagesWithoutAnyRequest) {
    // Twice as wide as the red images, so the script below can tell that the second place shows
    // this image and not a copy of another.
    dir.write(QStringLiteral("notes/photos/blue.png"), pngBytes(Qt::blue, 8));
    const QString body = QStringLiteral(
        "<h1>Trip</h1>\n<p><img src=\"img/p.png\" /> <img src=\"photos/blue.png\" title=\"Blue\" /></p>\n"
        "<p><img src=\"../assets/shared.png\" /></p>\n");
    // The full template is needed here, not articleWith(): the test waits for the render state
    // that the template's page sets.
    const QString html = HTMLTemplate::build(body, QStringLiteral("Trip"), RenderCustomization::none());
    const QString destination = dir.filePath(QStringLiteral("exported/trip.html"));
    QDir().mkpath(dir.filePath(QStringLiteral("exported")));
    TestSupport::await(HTMLExporter().exportDocument(
        ExportRequest(html, RenderContext(source, QStringLiteral("Trip"), RenderPurpose::htmlExport), QUrl::fromLocalFile(destination))));
    // The originals are gone: the page must not need them.
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("notes"))).removeRecursively());
    // The exported folder lies beside notes and assets, so the page itself survives both removals.
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("assets"))).removeRecursively());

    QWebEngineProfile profile; // off the record
    RequestRecorder recorder;
    profile.setUrlRequestInterceptor(&recorder);
    QWebEnginePage page(&profile);
    bool loaded = false;
    bool ok = false;
    // Connected before load() so that the signal cannot be missed. The flag loaded is kept apart
    // from the result, so a failed load ends the wait at once and is reported by the check on ok.
    QObject::connect(&page, &QWebEnginePage::loadFinished, &page, [&](bool success) {
        loaded = true;
        ok = success;
    });
    const QUrl pageURL = QUrl::fromLocalFile(destination);
    page.load(pageURL);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return loaded; }, std::chrono::seconds(60)));
    ASSERT_TRUE(ok);
    // loadFinished does not say that the page's own scripts are done, so the test also waits for
    // the state they report.
    ASSERT_TRUE(TestSupport::waitForScript(&page, QStringLiteral("window.__nubrellRenderState && window.__nubrellRenderState.status === 'ready'")));
    // A broken image also counts as complete in the browser, so the natural width has to be
    // checked as well: it is 0 when decoding failed.
    const QVariant shown = TestSupport::runScript(&page, QStringLiteral(
        "Array.from(document.querySelectorAll('article img')).map(i => i.complete && i.naturalWidth > 0 && i.src.startsWith('data:image/png;base64,'))"));
    EXPECT_EQ(shown.toList(), (QVariantList{true, true, true}));
    EXPECT_EQ(TestSupport::runScript(&page, QStringLiteral("document.querySelectorAll('article img')[1].naturalWidth")).toInt(), 8);
    // With an empty list the loop below would pass without looking at anything, for example if the
    // recorder had not been attached.
    ASSERT_FALSE(recorder.urls.isEmpty()); // the page itself
    // Embedded images may be reported as requests with the data scheme, so those are allowed. A
    // data URI can be very long, and so the message shows just its first 200 characters.
    for (const QUrl &url : std::as_const(recorder.urls))
        EXPECT_TRUE(url == pageURL || url.scheme() == QLatin1String("data")) << url.toString().left(200).toStdString();
    // Locals are destroyed in reverse order: the page, then the recorder, then the profile. The
    // profile outlives the recorder and must not keep a pointer to it.
    profile.setUrlRequestInterceptor(nullptr);
}

// The exported page of a document whose file name holds placeholders, opened as a browser would:
// the name brings no nonce to the document's own script.
TEST_F(HTMLExporterSources, AFileNameHoldingPlaceholdersRunsNoScriptInTheExportedPage) {
    // If a filled-in title were searched for placeholders again, this one would expand to the
    // document's content followed by the script nonce.
    const QString title = QStringLiteral("{{CONTENT}}{{SCRIPT_NONCE}} x");
    // The text ends in an open nonce= attribute. Joined to a title expanded as above, it would
    // close the title element and start a script tag carrying the page's real nonce, and that
    // script would set window.__ran.
    const QString html = MarkdownRenderer::render(
        QStringLiteral("Text\n\n</title><script src=\"data:text/javascript,window.__ran=1\" nonce="), title,
        RenderCustomization::none(), source);
    const QString destination = dir.filePath(QStringLiteral("notes/%1.html").arg(title));
    TestSupport::await(HTMLExporter().exportDocument(
        ExportRequest(html, RenderContext(source, title, RenderPurpose::htmlExport), QUrl::fromLocalFile(destination))));

    QWebEngineProfile profile; // off the record
    QWebEnginePage page(&profile);
    bool loaded = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &page, [&](bool) { loaded = true; });
    page.load(QUrl::fromLocalFile(destination));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return loaded; }, std::chrono::seconds(60)));
    // By the time the page reports ready, a script placed in its head would have had its turn, so
    // the check below does not come too early.
    ASSERT_TRUE(TestSupport::waitForScript(
        &page, QStringLiteral("window.__nubrellRenderState && window.__nubrellRenderState.status === 'ready'")));
    // Had the script run, the type would be "number".
    EXPECT_EQ(TestSupport::runScript(&page, QStringLiteral("typeof window.__ran")).toString(), QStringLiteral("undefined"));
    // The braces must appear in the title as plain text, neither expanded nor removed.
    EXPECT_EQ(TestSupport::runScript(&page, QStringLiteral("document.title")).toString(), title);
}
