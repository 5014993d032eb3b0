/*
 * Pins which image tags in rendered HTML get their source replaced by a data URI, and which stay
 * as they are. The fixture writes a document in a scratch folder and image files around it; the
 * tests pass HTML and the document's URL to inlineLocalImages and inspect the returned text.
 * Further tests cover the limits for one image and for a whole page, using sparse files, and the
 * decoding of attribute values.
 */
#include "LocalMarkdownImages.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString dataURI(const QString &mime, const QByteArray &bytes) {
    return QStringLiteral("data:") + mime + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
}

// A document "notes/a.md" with images around it.
class LocalImageInlinerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Writing the document also creates the notes folder, against which the relative sources
        // are resolved.
        doc = QUrl::fromLocalFile(dir.write(QStringLiteral("notes/a.md"), "# doc"));
        notes = dir.filePath(QStringLiteral("notes"));
    }
    QString image(const QString &relative, const QByteArray &bytes) {
        return dir.write(QStringLiteral("notes/") + relative, bytes);
    }
    // A sparse file of the given size.
    void sparse(const QString &relative, qint64 size) {
        // The file is created empty and then extended, so it reads as zeros without those bytes
        // being written. A failed assertion here leaves this helper but not the calling test.
        QFile file(image(relative, QByteArray()));
        ASSERT_TRUE(file.resize(size));
    }
    QString inlined(const QString &html) { return inlineLocalImages(html, doc); }

    TestSupport::ScratchDir dir;
    QUrl doc;
    QString notes;
};

TEST_F(LocalImageInlinerTest, InlinesRegularImagesInsideTheFolderAndLeavesEverythingElse) {
    const QByteArray png("\x89PNG fake");
    const QByteArray svg("<svg xmlns='http://www.w3.org/2000/svg'/>");
    image(QStringLiteral("img/p.png"), png);
    image(QStringLiteral("p.png"), png);
    image(QStringLiteral("Big.PNG"), png);
    image(QStringLiteral("d.svg"), svg);
    image(QStringLiteral("my photo.png"), png);
    image(QStringLiteral("sub dir/my photo.png"), png);
    image(QStringLiteral("a&b.png"), png);
    image(QStringLiteral("a'b.png"), png);
    image(QStringLiteral("a\"b.png"), png);
    image(QStringLiteral("x&lt;y.png"), png);
    image(QStringLiteral("doc.pdf"), "%PDF-1.4");
    image(QStringLiteral("notes.txt"), "text");
    image(QStringLiteral("empty.png"), QByteArray());
    // A folder with an image's name checks that the extension alone is not enough.
    QDir().mkpath(notes + QStringLiteral("/folder.png"));
    dir.write(QStringLiteral("outside.png"), png);
    // The link lies inside the folder but its target does not, so the resolved path has to decide.
    // The link made next resolves to a file inside and is therefore inlined.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outside.png")), notes + QStringLiteral("/escape.png")));
    ASSERT_TRUE(QFile::link(notes + QStringLiteral("/img/p.png"), notes + QStringLiteral("/inner.png")));
    // Opening a pipe for reading blocks until a writer appears, so it must be turned down by its
    // file type before it is opened; otherwise this test would hang.
    dir.makeFifo(QStringLiteral("notes/pipe.png"));

    struct Case {
        QString src;
        std::optional<QString> inlinedAs; // the data URI, when the image is inlined
    };
    const QString pngURI = dataURI(QStringLiteral("image/png"), png);
    // Sources are resolved before they are judged: "./img/../p.png" stays in the folder and is
    // inlined, "../outside.png" leaves it and is not. Absolute paths and file URLs are refused
    // even when they name a file inside the folder. A fragment is ignored, but a query leaves the
    // tag alone, and so does an encoded NUL character.
    const std::vector<Case> cases{
        {QStringLiteral("img/p.png"), pngURI},
        {QStringLiteral("./img/../p.png"), pngURI},
        {QStringLiteral("p.png#top"), pngURI},
        {QStringLiteral("Big.PNG"), pngURI},
        {QStringLiteral("d.svg"), dataURI(QStringLiteral("image/svg+xml"), svg)},
        {QStringLiteral("my%20photo.png"), pngURI},
        {QStringLiteral("my photo.png"), pngURI},
        {QStringLiteral("sub%20dir/my%20photo.png"), pngURI},
        {QStringLiteral("a&amp;b.png"), pngURI},
        {QStringLiteral("a&#39;b.png"), pngURI},
        {QStringLiteral("a&quot;b.png"), pngURI},
        {QStringLiteral("x&amp;lt;y.png"), pngURI}, // the file "x&lt;y.png", not "x<y.png"
        {QStringLiteral("inner.png"), pngURI},
        {QStringLiteral("../p.png"), std::nullopt},
        {QStringLiteral("../outside.png"), std::nullopt},
        {notes + QStringLiteral("/img/p.png"), std::nullopt},
        {QUrl::fromLocalFile(notes + QStringLiteral("/p.png")).toString(), std::nullopt},
        {QStringLiteral("//host/p.png"), std::nullopt},
        {QStringLiteral("https://example.com/p.png"), std::nullopt},
        {QStringLiteral("data:image/png;base64,iVBORw0KGgo="), std::nullopt},
        {QStringLiteral("p.png?v=2"), std::nullopt},
        {QStringLiteral("p.png%00.png"), std::nullopt},
        {QStringLiteral("#top"), std::nullopt},
        {QStringLiteral("doc.pdf"), std::nullopt},
        {QStringLiteral("notes.txt"), std::nullopt},
        {QStringLiteral("missing.png"), std::nullopt},
        {QStringLiteral("empty.png"), std::nullopt},
        {QStringLiteral("folder.png"), std::nullopt},
        {QStringLiteral("escape.png"), std::nullopt},
        {QStringLiteral("pipe.png"), std::nullopt},
    };
    for (const auto &c : cases) {
        // arg is applied once, so sequences such as %20 or %00 in the source are not taken for
        // further place markers.
        const QString html = QStringLiteral("<p><img src=\"%1\" title=\"t\" /></p>\n").arg(c.src);
        const QString expected = c.inlinedAs ? QStringLiteral("<p><img src=\"%1\" title=\"t\" /></p>\n").arg(*c.inlinedAs) : html;
        EXPECT_EQ(inlined(html).toStdString(), expected.toStdString()) << c.src.toStdString();
    }
}

TEST_F(LocalImageInlinerTest, MatchesRawImageTagsInAnyCaseAndQuote) {
    const QByteArray gif("GIF89a");
    image(QStringLiteral("p.gif"), gif);
    const QString uri = dataURI(QStringLiteral("image/gif"), gif);
    // The replacement touches nothing but the text between the quotes; the case of the tag, the
    // kind of quote and the spacing around the equals sign stay as written.
    EXPECT_EQ(inlined(QStringLiteral("<IMG SRC='p.gif'>")), QStringLiteral("<IMG SRC='%1'>").arg(uri));
    EXPECT_EQ(inlined(QStringLiteral("<img alt=\"a\"\nsrc = \"p.gif\" width=2>")),
              QStringLiteral("<img alt=\"a\"\nsrc = \"%1\" width=2>").arg(uri));
    // A non-breaking space counts as the white space before src.
    EXPECT_EQ(inlined(QStringLiteral("<img\u00A0src=\"p.gif\">")), QStringLiteral("<img\u00A0src=\"%1\">").arg(uri));
    // Not an image element, an unquoted value, or a data-src attribute.
    for (const QString &html : {QStringLiteral("<image src=\"p.gif\">"), QStringLiteral("<img src=p.gif>"),
                                QStringLiteral("<img data-src=\"p.gif\">"), QStringLiteral("&lt;img src=&quot;p.gif&quot;&gt;")})
        EXPECT_EQ(inlined(html), html) << html.toStdString();
}

TEST_F(LocalImageInlinerTest, WithoutAFileSourceURLNothingChanges) {
    image(QStringLiteral("p.png"), "png");
    const QString html = QStringLiteral("<img src=\"p.png\" />");
    EXPECT_EQ(inlineLocalImages(html, std::nullopt), html);
    EXPECT_EQ(inlineLocalImages(html, QUrl(QStringLiteral("https://example.com/notes/a.md"))), html);
    // This folder does not exist, so there is nothing to resolve the source against.
    EXPECT_EQ(inlineLocalImages(html, QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone/a.md")))), html);
    // The counter-check: with the real document the same HTML does change, so the equalities above
    // are not due to an unusable image.
    EXPECT_NE(inlined(html), html);
}

TEST_F(LocalImageInlinerTest, EachImageIsAtMostEightMebibytes) {
    // The limit is inclusive: a file of exactly this size is inlined, and one byte more is
    // refused.
    sparse(QStringLiteral("limit.png"), maxInlinedImageBytes);
    sparse(QStringLiteral("over.png"), maxInlinedImageBytes + 1);
    const QString out = inlined(QStringLiteral("<img src=\"limit.png\"><img src=\"over.png\">"));
    EXPECT_TRUE(out.startsWith(QStringLiteral("<img src=\"data:image/png;base64,AAAA")));
    EXPECT_TRUE(out.endsWith(QStringLiteral("\"><img src=\"over.png\">")));
    // Base64 writes four characters for every three bytes begun. For 8,388,608 bytes that is
    // 2,796,203 groups, or 11,184,812 characters. Zero bytes encode as the letter A, which the
    // check of the start relies on.
    EXPECT_EQ(out.size(), QStringLiteral("<img src=\"data:image/png;base64,\"><img src=\"over.png\">").size() +
                              (maxInlinedImageBytes + 2) / 3 * 4);
}

TEST_F(LocalImageInlinerTest, ThePageBudgetGoesToTheImagesNearestTheEnd) {
    struct Case {
        qint64 size;
        int images;
        std::vector<bool> inlined; // per image, in document order
    };
    // Three of 8 MiB fill the 24 MiB exactly; a fourth, earlier, of any size no longer fits.
    // Four of 8,000,000 bytes: the last three make 24,000,000 and the first is left.
    const std::vector<Case> cases{{maxInlinedImageBytes, 3, {true, true, true}},
                                  {maxInlinedImageBytes, 4, {false, true, true, true}},
                                  {8000000, 4, {false, true, true, true}}};
    for (const auto &c : cases) {
        QString html;
        for (int i = 0; i < c.images; ++i) {
            // The same file names are used again in each case; image() rewrites the file before it
            // is resized.
            sparse(QStringLiteral("i%1.png").arg(i), c.size);
            html += QStringLiteral("<img src=\"i%1.png\">").arg(i);
        }
        const QString out = inlined(html);
        std::vector<bool> seen;
        for (auto it = localImagePattern().globalMatch(out); it.hasNext();)
            seen.push_back(it.next().captured(2).startsWith(QStringLiteral("data:image/png;base64,")));
        EXPECT_EQ(seen, c.inlined) << c.size << " x " << c.images;
    }
    // An image skipped for the budget leaves the total unchanged, so a smaller one earlier fits.
    sparse(QStringLiteral("small.png"), 10);
    // Counted from the end, w and z take 8,388,618 bytes and y brings the total to 16,777,226.
    // With x it would be 25,165,834, ten more than the 25,165,824 allowed, so x is skipped. The
    // ten bytes of small.png still fit, because x was not added to the total.
    sparse(QStringLiteral("x.png"), maxInlinedImageBytes);
    sparse(QStringLiteral("y.png"), maxInlinedImageBytes);
    sparse(QStringLiteral("z.png"), maxInlinedImageBytes - 20);
    sparse(QStringLiteral("w.png"), 30);
    std::vector<bool> seen;
    const QString out = inlined(QStringLiteral("<img src=\"small.png\"><img src=\"x.png\"><img src=\"y.png\">"
                                               "<img src=\"z.png\"><img src=\"w.png\">"));
    for (auto it = localImagePattern().globalMatch(out); it.hasNext();)
        seen.push_back(it.next().captured(2).startsWith(QStringLiteral("data:image/png;base64,")));
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, true, true}));
}

TEST(DecodeAttributeEntitiesTest, DecodesTheEscapesWithAmpersandLast) {
    EXPECT_EQ(decodeAttributeEntities(QStringLiteral("a&amp;b&lt;c&gt;d&quot;e&#39;f&#x27;g")), QStringLiteral("a&b<c>d\"e'f'g"));
    // Were the ampersand decoded first, "&amp;#39;" would become "&#39;" and then an apostrophe,
    // which would name a different file.
    EXPECT_EQ(decodeAttributeEntities(QStringLiteral("a&amp;#39;b&amp;lt;")), QStringLiteral("a&#39;b&lt;"));
    EXPECT_EQ(decodeAttributeEntities(QStringLiteral("&nbsp;&#40;")), QStringLiteral("&nbsp;&#40;"));
}

} // namespace
