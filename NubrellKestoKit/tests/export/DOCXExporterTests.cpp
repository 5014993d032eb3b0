/*
 * Exports rendered HTML to Word packages and checks the result from several sides. Small helpers
 * build requests, unpack single parts and walk the XML for element order; the tests then compare
 * exact part text or hand the file to unzip, xmllint, pandoc and LibreOffice. One group follows a
 * full fixture page through the exporter, another builds packages directly to pin their fixed
 * parts. The rest cover the size limit, failed writes and a destination that is a symbolic link.
 * The external tools have to be installed for the tests that run them.
 */
#include "MarkdownRenderer.h"
#include "RenderCustomization.h"
#include "TestSupport.h"
#include "export/DOCXExportError.h"
#include "export/DOCXExporter.h"
#include "foundation/FileWriteError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

using TestSupport::runTool;
using TestSupport::ScratchDir;

namespace {

// The order counts as well as the names: both the archive listing and the list of package parts
// are compared with this whole list, and one test picks parts by their position in it.
const QStringList kPartNames{QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
                             QStringLiteral("docProps/app.xml"), QStringLiteral("docProps/core.xml"),
                             QStringLiteral("word/document.xml"), QStringLiteral("word/_rels/document.xml.rels"),
                             QStringLiteral("word/styles.xml")};

// The missing source URL is passed as nullopt. If the fixture cannot be opened, the expectation
// records a failure and rendering continues with whatever was read.
QString fixturePage() {
    QFile file(QStringLiteral(CORVANE_TEST_DATA_DIR "/docx-fixture.md"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole page as the document window hands it over for export: front matter chips, table
    // of contents, heading anchors and several megabytes of scripts; no source URL.
    return MarkdownRenderer::render(QString::fromUtf8(file.readAll()), QStringLiteral("notes"), RenderCustomization::none(),
                                    std::nullopt);
}

// The title travels in the render context, apart from the HTML, and ends up in the core properties
// part. The destination is a local path turned into a file URL.
ExportRequest requestFor(const QString &html, const QString &destination, const QString &title = QStringLiteral("notes")) {
    return ExportRequest(html, RenderContext(std::nullopt, title, RenderPurpose::docxExport), QUrl::fromLocalFile(destination));
}

// Returns the raw bytes of one part as unzip prints them with -p. A non-zero exit code is recorded
// under the part's name, and the output is still returned so the caller can go on.
QByteArray unzipPart(const QString &archive, const QString &part) {
    // unzip treats "[" as a wildcard; escape it.
    QString pattern = part;
    pattern.replace(QLatin1String("["), QLatin1String("\\["));
    const auto result = runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, pattern});
    EXPECT_EQ(result.exitCode, 0) << part.toStdString();
    return result.out;
}

// Children of these WordprocessingML elements form xsd:sequences: each must come after the ones
// listed before it (ECMA-376-1: CT_RPr, CT_PPr, CT_Style, CT_SectPr; rPr/pPr first in runs
// and paragraphs). Word reports unreadable content when they do not.
const QHash<QString, QStringList> &sequences() {
    // Built once on first use and then shared. The position of a name in its list is its rank,
    // which the order check below compares.
    static const QHash<QString, QStringList> s{
        {QStringLiteral("rPr"),
         QStringLiteral("rStyle rFonts b bCs i iCs caps smallCaps strike dstrike outline shadow emboss imprint noProof "
                        "snapToGrid vanish webHidden color spacing w kern position sz szCs highlight u effect bdr shd "
                        "fitText vertAlign rtl cs em lang eastAsianLayout specVanish oMath")
             .split(QLatin1Char(' '))},
        {QStringLiteral("pPr"),
         QStringLiteral("pStyle keepNext keepLines pageBreakBefore framePr widowControl numPr suppressLineNumbers pBdr "
                        "shd tabs suppressAutoHyphens kinsoku wordWrap overflowPunct topLinePunct autoSpaceDE autoSpaceDN "
                        "bidi adjustRightInd snapToGrid spacing ind contextualSpacing mirrorIndents suppressOverlap jc "
                        "textDirection textAlignment textboxTightWrap outlineLvl divId cnfStyle rPr sectPr pPrChange")
             .split(QLatin1Char(' '))},
        {QStringLiteral("style"),
         QStringLiteral("name aliases basedOn next link autoRedefine uiPriority semiHidden unhideWhenUsed qFormat locked "
                        "personal personalCompose personalReply rsid pPr rPr tblPr trPr tcPr tblStylePr")
             .split(QLatin1Char(' '))},
        {QStringLiteral("sectPr"),
         QStringLiteral("headerReference footerReference footnotePr endnotePr type pgSz pgMar paperSrc pgBorders "
                        "lnNumType pgNumType cols formProt vAlign noEndnote titlePg textDirection bidi rtlGutter docGrid printerSettings")
             .split(QLatin1Char(' '))},
    };
    return s;
}

// Empty when every element is in schema order, else the first offence.
QString schemaOrderViolation(const QByteArray &xml) {
    // Walks the document once with a stack of open elements. Names are compared without their
    // prefix, so "w:rPr" is looked up as "rPr".
    QXmlStreamReader reader(xml);
    // State of one open element: the rank of its latest ranked child, with -1 meaning none yet,
    // and the number of children seen so far.
    struct Open {
        QString name;
        int lastIndex = -1;
        int childCount = 0;
    };
    QList<Open> stack;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString name = reader.name().toString();
            if (!stack.isEmpty()) {
                Open &parent = stack.last();
                ++parent.childCount;
                // Only parents with a listed sequence are checked for rank; children of other
                // elements may come in any order here.
                if (sequences().contains(parent.name)) {
                    const int index = sequences()[parent.name].indexOf(name);
                    if (index < 0)
                        return QStringLiteral("%1 inside %2 is not in its schema").arg(name, parent.name);
                    // Ranks must rise strictly, so a repeated element is an offence too. In rPr,
                    // "b" has rank 2 and "i" rank 4: b then i passes, while i then b fails because
                    // 2 is not above 4.
                    if (index <= parent.lastIndex)
                        return QStringLiteral("%1 out of order inside %2").arg(name, parent.name);
                    parent.lastIndex = index;
                }
                // Runs and paragraphs have no listed sequence, so the rule that their properties
                // come first is checked through the child count instead.
                if ((parent.name == QLatin1String("r") && name == QLatin1String("rPr")) ||
                    (parent.name == QLatin1String("p") && name == QLatin1String("pPr"))) {
                    // The count already includes the current child, so the first child sees 1.
                    if (parent.childCount != 1)
                        return QStringLiteral("%1 is not the first child of %2").arg(name, parent.name);
                }
                // The body has no listed sequence, so its lastIndex is free to serve as a flag: -1
                // until sectPr is met, then 1. Testing the flag before setting it lets the first
                // sectPr through and reports anything after it, a second sectPr included.
                if (parent.name == QLatin1String("body") && parent.lastIndex == 1)
                    return QStringLiteral("%1 after sectPr").arg(name);
                if (parent.name == QLatin1String("body") && name == QLatin1String("sectPr"))
                    parent.lastIndex = 1;
            }
            // Pushed only after the checks against the parent, since the parent is read as the
            // last entry of the stack.
            stack.append({name});
        } else if (reader.isEndElement()) {
            stack.removeLast();
        }
    }
    // The loop also ends on malformed XML, so the parser's error has to be asked for; otherwise a
    // broken part would count as well ordered.
    if (reader.hasError())
        return reader.errorString();
    return {};
}

// Removes line breaks and indentation as well as blanks, so comparisons do not depend on how a
// tool lays out its output.
QString noSpaces(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s+"))); }

// Expects the conversion to throw and hands back the kind of error. The description is checked on
// the way, so this helper fits only failures that carry the archive size message.
DOCXExportError::Kind failureOfMakePackage(const QString &html) {
    try {
        DOCXExporter::makePackage(html, QStringLiteral("t"));
    } catch (const DOCXExportError &error) {
        EXPECT_EQ(error.errorDescription(), QStringLiteral("The Word document exceeded the supported archive size."));
        return error.kind();
    }
    ADD_FAILURE() << "no error";
    // Reached only when nothing was thrown. The failure is already recorded, and the returned kind
    // also differs from the one the callers expect.
    return DOCXExportError::Kind::invalidHTML;
}

} // namespace

// These texts and identifiers are compared in full, so a change in wording or in the MIME type has
// to be made here as well.
TEST(DOCXExporter, FormatAndErrorTexts) {
    EXPECT_EQ(DOCXExporter().format(),
              ExportFormat(QStringLiteral("kesto.export.docx"), QStringLiteral("Word Document"), QStringLiteral("docx"),
                           QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")));
    using Kind = DOCXExportError::Kind;
    EXPECT_EQ(DOCXExportError(Kind::invalidHTML).errorDescription(),
              QStringLiteral("The rendered document could not be converted to Word format."));
    EXPECT_EQ(DOCXExportError(Kind::documentTooLarge).errorDescription(),
              QStringLiteral("The Word document exceeded the supported archive size."));
    EXPECT_EQ(DOCXExportError(Kind::archiveFailed).errorDescription(),
              QStringLiteral("The Word document archive could not be created."));
}

TEST(DOCXExporter, FixturePageBecomesAWordDocumentThatToolsRead) {
    ScratchDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.docx"));
    // The ampersand in the title is there on purpose: the core properties are checked further down
    // for its escaped form.
    TestSupport::await(DOCXExporter().exportDocument(requestFor(fixturePage(), path, QStringLiteral("Release & notes"))));

    // With -t, unzip reads every entry and verifies its checksum, so damage in the archive shows
    // here before single parts are examined.
    const auto tested = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    EXPECT_EQ(tested.exitCode, 0) << tested.out.toStdString();
    // Python's zipfile lists the names in the order of the archive's directory and prints one per
    // line, which allows a direct comparison with the expected order.
    const auto listed = runTool(QStringLiteral("python3"),
                                {QStringLiteral("-c"), QStringLiteral("import sys,zipfile\nfor n in zipfile.ZipFile(sys.argv[1]).namelist(): print(n)"), path});
    EXPECT_EQ(QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts), kPartNames);

    for (const QString &part : kPartNames) {
        SCOPED_TRACE(part.toStdString());
        // Each part has to be well-formed for xmllint and also keep the element order, which
        // xmllint does not check without a schema.
        const QByteArray xml = unzipPart(path, part);
        const auto lint = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")}, xml);
        EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
        EXPECT_EQ(schemaOrderViolation(xml), QString());
    }

    const QString document = QString::fromUtf8(unzipPart(path, QStringLiteral("word/document.xml")));
    EXPECT_FALSE(document.contains(QLatin1String("On this page"))); // table of contents removed
    EXPECT_FALSE(document.contains(QLatin1String(">#<")));          // heading anchors removed
    EXPECT_FALSE(document.contains(QLatin1String("hljs")));         // no script text
    // Text from the heading arrives as a bold run under the Heading1 style, with the paragraph
    // properties before the run.
    EXPECT_TRUE(document.contains(QLatin1String("<w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Release notes</w:t>")));
    EXPECT_TRUE(document.contains(QLatin1String("<w:rFonts w:ascii=\"Menlo\" w:hAnsi=\"Menlo\"/><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F3F4F6\"/></w:rPr><w:t xml:space=\"preserve\">render(markdown)</w:t>")));
    // Indentation in code becomes a tab element, and the less-than sign is escaped within the
    // text.
    EXPECT_TRUE(document.contains(QLatin1String("<w:tab/><w:t xml:space=\"preserve\">print(x &lt; 2)</w:t>")));
    // A list item is written as an ordinary paragraph that starts with a bullet character, not as
    // a Word numbered list. The pandoc check below sees the same paragraph as a Para.
    EXPECT_TRUE(document.contains(QStringLiteral("<w:p><w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">• Ship the exporter</w:t></w:r></w:p>")))
        << document.toStdString();
    EXPECT_TRUE(document.contains(QLatin1String("our own &lt;ZIP&gt; code")));
    // Smart punctuation curls the quotes.
    EXPECT_TRUE(document.contains(QStringLiteral("Control characters  and  vanish; quotes “stay” ‘as they are’.")))
        << document.toStdString();

    const QString rels = QString::fromUtf8(unzipPart(path, QStringLiteral("word/_rels/document.xml.rels")));
    // Link targets are attribute values, so the ampersand in the query must be escaped. The IDs
    // count upwards from 1.
    EXPECT_TRUE(rels.contains(QLatin1String("Id=\"rIdLink1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" Target=\"https://example.com/docs?a=1&amp;b=2\" TargetMode=\"External\"")));
    EXPECT_TRUE(rels.contains(QLatin1String("Id=\"rIdLink2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" Target=\"mailto:team@example.com\"")));
    // This address differs from the first only in the letter case of its scheme and host. It keeps
    // that spelling and gets a relationship of its own.
    EXPECT_TRUE(rels.contains(QLatin1String("Id=\"rIdLink3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" Target=\"HTTPS://Example.COM/docs?a=1&amp;b=2\"")));
    // The page yields three relationships for links, so a fourth ID would mean that another link
    // got through, such as one from a removed heading anchor.
    EXPECT_FALSE(rels.contains(QLatin1String("rIdLink4")));
    EXPECT_TRUE(QString::fromUtf8(unzipPart(path, QStringLiteral("docProps/core.xml"))).contains(QLatin1String("<dc:title>Release &amp; notes</dc:title>")));

    // The native format prints pandoc's document tree, which shows whether a reader recognises
    // headings, links and emphasis rather than just accepting the file.
    const auto native = runTool(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("docx"), QStringLiteral("-t"), QStringLiteral("native"), path});
    ASSERT_EQ(native.exitCode, 0) << native.err.toStdString();
    // Compared without blanks and Space tokens.
    const QString ast = noSpaces(QString::fromUtf8(native.out)).remove(QStringLiteral("Space,"));
    // The bullet appears as \8226 because pandoc prints characters outside ASCII by their decimal
    // code, and U+2022 is 8226.
    for (const char *expected : {
             R"(Header1("release-notes",[],[])[Strong[Str"Release",Str"notes"]])",
             R"(Header2("emphasis-code",[],[])[Strong[Str"Emphasis",Str"&",Str"code"]])",
             R"(Header3("tasks",[],[])[Strong[Str"Tasks"]])",
             R"(Strikeout[Str"struck-out",Str"words"])",
             R"(Emph[Str"emphasis"])",
             R"(Strong[Str"strong",Str"text"])",
             R"(Link("",[],[])[Underline[Str"the",Str"docs"]]("https://example.com/docs?a=1&b=2",""))",
             R"(Link("",[],[])[Underline[Str"the",Str"team"]]("mailto:team@example.com",""))",
             R"(Link("",[],[])[Underline[Str"the",Str"docs",Str"again"]]("HTTPS://Example.COM/docs?a=1&b=2",""))",
             R"(Para[Str"\8226",Str"Ship",Str"the",Str"exporter"])",
             R"(Para[Str"DOCX"])",
         })
        EXPECT_TRUE(ast.contains(QString::fromUtf8(expected))) << expected << "\n" << native.out.toStdString();
}

// LibreOffice opens the document and keeps its headings (as outline levels), links and strike-out.
TEST(DOCXExporter, FixturePageOpensInLibreOffice) {
    ScratchDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.docx"));
    TestSupport::await(DOCXExporter().exportDocument(requestFor(fixturePage(), path)));
    // LibreOffice gets a user profile inside the scratch directory, so the conversion does not
    // share settings or a profile lock with another instance. The flat format puts the whole
    // document in one XML file that can be searched as text.
    const auto converted = runTool(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("fodt"), QStringLiteral("--outdir"),
         dir.path(), path},
        {}, 120000);
    ASSERT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    QFile flat(dir.filePath(QStringLiteral("notes.fodt")));
    // The exit code alone does not prove that a file was produced, so opening the result is
    // asserted and the tool's output is shown if it is missing.
    ASSERT_TRUE(flat.open(QIODevice::ReadOnly)) << converted.out.toStdString() << converted.err.toStdString();
    const QString odt = QString::fromUtf8(flat.readAll());
    for (const char *expected : {
             R"(<text:h text:style-name="Heading_20_1" text:outline-level="1">)",
             R"(<text:h text:style-name="Heading_20_2" text:outline-level="2">)",
             R"(<text:h text:style-name="Heading_20_3" text:outline-level="3">)",
             R"(>Release notes</text:span></text:h>)",
             R"(>Emphasis &amp; code</text:span></text:h>)",
             R"(>Tasks</text:span></text:h>)",
             R"(xlink:href="https://example.com/docs?a=1&amp;b=2")",
             R"(xlink:href="mailto:team@example.com")",
             R"(xlink:href="HTTPS://Example.COM/docs?a=1&amp;b=2")",
             R"(style:text-line-through-style="solid")",
             R"(our own &lt;ZIP&gt; code)",
         })
        EXPECT_TRUE(odt.contains(QString::fromUtf8(expected))) << expected;
}

TEST(DOCXExporter, PackagePartsAreFixedExceptTitleTimeAndLinks) {
    // The title holds all five characters that XML predefines entities for, and the first link
    // holds an ampersand and apostrophes. The time is passed in, which makes the output comparable
    // as exact text.
    const auto withLinks = DOCXPackage(QStringLiteral("A&B \"x\" <y> 'z'"), QStringLiteral("<doc/>"),
                                       {{QStringLiteral("rIdLink1"), QStringLiteral("https://e.com/?a=1&b='2'")},
                                        {QStringLiteral("rIdLink2"), QStringLiteral("mailto:x@e.com")}})
                               .parts(QStringLiteral("2024-05-01T09:30:00Z"));
    // Asserted, because the checks below read parts by index up to 6.
    ASSERT_EQ(withLinks.size(), 7);
    QStringList names;
    for (const auto &part : withLinks)
        names.append(part.first);
    EXPECT_EQ(names, kPartNames);
    for (const auto &part : withLinks) {
        SCOPED_TRACE(part.first.toStdString());
        if (part.first == QLatin1String("word/document.xml"))
            continue; // the builder's text, as given
        EXPECT_TRUE(part.second.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n")));
        // Parts begin with the XML declaration and its line break but end right after the closing
        // tag. The exact texts below rely on this too.
        EXPECT_FALSE(part.second.endsWith(QLatin1Char('\n')));
        const auto lint = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")}, part.second.toUtf8());
        EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
    }
    EXPECT_EQ(withLinks[4].second, QStringLiteral("<doc/>"));
    const QString hyperlink = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink");
    // Link entries follow one another without a line break between them, while the styles entry
    // stands on a line of its own. Apostrophes become &apos; although the attributes are in double
    // quotes.
    EXPECT_EQ(withLinks[5].second,
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
                             "  <Relationship Id=\"rIdStyles\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>\n"
                             "  <Relationship Id=\"rIdLink1\" Type=\"%1\" Target=\"https://e.com/?a=1&amp;b=&apos;2&apos;\" TargetMode=\"External\"/>"
                             "<Relationship Id=\"rIdLink2\" Type=\"%1\" Target=\"mailto:x@e.com\" TargetMode=\"External\"/>\n"
                             "</Relationships>")
                  .arg(hyperlink));
    // The given time appears twice, unchanged, as both the creation and the modification time.
    EXPECT_EQ(withLinks[3].second,
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                             "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                             "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                             "  <dc:title>A&amp;B &quot;x&quot; &lt;y&gt; &apos;z&apos;</dc:title>\n"
                             "  <dc:creator>Corvane</dc:creator>\n"
                             "  <cp:lastModifiedBy>Corvane</cp:lastModifiedBy>\n"
                             "  <dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-05-01T09:30:00Z</dcterms:created>\n"
                             "  <dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-05-01T09:30:00Z</dcterms:modified>\n"
                             "</cp:coreProperties>"));
    EXPECT_EQ(schemaOrderViolation(withLinks[6].second.toUtf8()), QString());

    // Without links the styles relationship stands alone, followed by a line of two blanks.
    const auto withoutLinks = DOCXPackage(QStringLiteral("t"), QString(), {}).parts(QStringLiteral("x"));
    EXPECT_TRUE(withoutLinks[5].second.endsWith(QLatin1String("Target=\"styles.xml\"/>\n  \n</Relationships>")));
}

TEST(DOCXExporter, ArchiveStampsTheCurrentTimeInUTC) {
    // Archiving takes no time argument, unlike the parts call in the test above, so the stamp has
    // to be read back out of the finished archive.
    const QByteArray archive = DOCXPackage(QStringLiteral("t"), QStringLiteral("<x/>"), {}).archiveData();
    ScratchDir dir;
    const QString path = dir.write(QStringLiteral("t.docx"), archive);
    const QString core = QString::fromUtf8(unzipPart(path, QStringLiteral("docProps/core.xml")));
    // The pattern demands whole seconds and a closing Z, so fractions or a numeric offset would
    // not match.
    const auto stamp = QRegularExpression(QStringLiteral("<dcterms:created xsi:type=\"dcterms:W3CDTF\">(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ)</dcterms:created>")).match(core);
    ASSERT_TRUE(stamp.hasMatch()) << core.toStdString();
    // Building the second element from the captured stamp proves that both times are the same,
    // even if a second passed while archiving.
    EXPECT_TRUE(core.contains(QStringLiteral("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">%1</dcterms:modified>").arg(stamp.captured(1))));
    // The trailing Z makes Qt read the value as UTC, so the distance to the current UTC time does
    // not depend on the local time zone.
    const QDateTime when = QDateTime::fromString(stamp.captured(1), Qt::ISODate);
    // The minute of leeway covers the time spent on archiving and unpacking. The absolute value
    // allows a difference in either direction.
    EXPECT_LE(std::abs(when.secsTo(QDateTime::currentDateTimeUtc())), 60);
}

TEST(DOCXExporter, EmptyPageGivesOneEmptyParagraph) {
    // A null string is valid input and must not throw. The body still receives one paragraph ahead
    // of the section properties.
    const DOCXPackage package = DOCXExporter::makePackage(QString(), QStringLiteral("t"));
    EXPECT_TRUE(package.documentXML().contains(QLatin1String("<w:body><w:p><w:r><w:t/></w:r></w:p><w:sectPr>")));
    EXPECT_TRUE(package.relationships().isEmpty());
}

TEST(DOCXExporter, HTMLSizeLimitCountsUTF8Bytes) {
    // Script text is stripped before the import, so the large pages convert quickly.
    const QString frame = QStringLiteral("<p>é</p><script></script>");
    // The frame is 25 characters long but 26 bytes in UTF-8, because "é" takes two bytes. That
    // difference is what lets the test tell bytes from characters.
    const qsizetype frameBytes = frame.toUtf8().size();
    QString atLimit = frame;
    // The closing script tag is 9 characters long, so position 25 - 9 = 16 lies between the two
    // script tags. The padding of limit - 26 one-byte characters brings the total to exactly the
    // limit in bytes.
    atLimit.insert(frame.size() - 9, QString(DOCXExporter::kMaxHTMLBytes - frameBytes, QLatin1Char('x')));
    ASSERT_EQ(atLimit.toUtf8().size(), DOCXExporter::kMaxHTMLBytes);
    // Exactly at the limit is still accepted, and the paragraph outside the script survives.
    EXPECT_TRUE(DOCXExporter::makePackage(atLimit, QStringLiteral("t")).documentXML().contains(QStringLiteral(">é<")));
    // One more character gives limit + 1 bytes but only as many characters as the limit allows, so
    // a count of characters would let this page pass.
    EXPECT_EQ(failureOfMakePackage(atLimit + QLatin1Char('x')), DOCXExportError::Kind::documentTooLarge);
    // A lone surrogate cannot be encoded without loss.
    EXPECT_EQ(failureOfMakePackage(QStringLiteral("<p>a") + QChar(0xD800) + QStringLiteral("</p>")),
              DOCXExportError::Kind::documentTooLarge);
}

TEST(DOCXExporter, FailuresLeaveTheDestinationAlone) {
    ScratchDir dir;
    const QString existing = dir.write(QStringLiteral("old.docx"), "old contents");
    // A lone low surrogate makes the conversion fail, where the test above uses a high one. The
    // destination already holds a file, which must come through byte for byte.
    EXPECT_THROW(TestSupport::await(DOCXExporter().exportDocument(
                     requestFor(QStringLiteral("<p>") + QChar(0xDC00) + QStringLiteral("</p>"), existing))),
                 DOCXExportError);
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old contents"));

    // The HTML is valid here and only the folder is missing, so the failure comes from writing and
    // has a different error type.
    const QString missingFolder = dir.filePath(QStringLiteral("missing/notes.docx"));
    try {
        TestSupport::await(DOCXExporter().exportDocument(requestFor(QStringLiteral("<p>x</p>"), missingFolder)));
        ADD_FAILURE() << "written";
    } catch (const Platform::FileWriteError &error) {
        // Only the start of the message is fixed. The reason behind it is checked just for being
        // present, so the test does not depend on its wording.
        EXPECT_TRUE(error.errorDescription().startsWith(QStringLiteral("The file “notes.docx” couldn’t be saved.")))
            << error.errorDescription().toStdString();
        EXPECT_FALSE(error.reason().isEmpty());
    }
    // The folder is not created on the caller's behalf, and no file appears at the path.
    EXPECT_FALSE(QFile::exists(missingFolder));
}

// A planted link as the destination: the link gives way to the new file; what it named is kept.
TEST(DOCXExporter, ALinkedDestinationIsReplacedAndItsTargetKept) {
    ScratchDir dir;
    // The link stands where the document is to go and points to a file elsewhere with known
    // contents. Writing through the link would change that file.
    const QString link = dir.plantLink(QStringLiteral("out/notes.docx"), QStringLiteral("home/.bashrc"), "export PATH\n");
    TestSupport::await(DOCXExporter().exportDocument(requestFor(QStringLiteral("<p>x</p>"), link)));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    // The new file at the link's place must be a complete archive, not just something that is no
    // longer a link.
    EXPECT_EQ(TestSupport::runTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), link}).exitCode, 0);
    EXPECT_EQ(TestSupport::fileContents(dir.filePath(QStringLiteral("home/.bashrc"))), QByteArray("export PATH\n"));
    // Hidden files are listed as well, so a temporary file left beside the document would make
    // this comparison fail.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden), QStringList{"notes.docx"});
}
