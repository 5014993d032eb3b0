/*
 * Assembles the parts of a Word document as XML text and packs them into a ZIP archive.
 * archiveData() takes the time once, parts() pairs every path with its text, and the texts are
 * encoded as UTF-8 to match their XML declaration. The paths are repeated inside the content types
 * and the relationship parts, so renaming, adding or removing a part means changing those as well.
 * The body and the hyperlink targets come from the caller; the styles and the application
 * properties are constant.
 */
#include "export/DOCXPackage.h"

#include "export/OOXMLEscaping.h"
#include "export/ZIPArchive.h"

#include <QDateTime>

namespace {

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");

const QString kRelationshipsNamespace = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
// A prefix that ends in a slash: the last word of the type, such as "hyperlink" or "styles", is
// appended to it.
const QString kOfficeRelationshipTypes = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

// Tells the reader what kind of content each part holds. The defaults go by extension, and an
// override for a part name wins over them: "/word/styles.xml" is typed as styles, not as plain
// XML. Both relationship parts are covered by the "rels" default.
QString contentTypes() {
    return kDeclaration + QStringLiteral(
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
        "  <Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
        "  <Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
        "  <Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>\n"
        "  <Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>\n"
        "  <Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>\n"
        "  <Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>\n"
        "</Types>");
}

// The entry point of the package: a reader finds the main document through the first relationship,
// not through its file name. The targets are relative to the package root.
QString packageRelationships() {
    return kDeclaration + QStringLiteral("<Relationships xmlns=\"") + kRelationshipsNamespace + QStringLiteral("\">\n") +
           QStringLiteral("  <Relationship Id=\"rId1\" Type=\"") + kOfficeRelationshipTypes +
           QStringLiteral("officeDocument\" Target=\"word/document.xml\"/>\n"
                          "  <Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>\n"
                          "  <Relationship Id=\"rId3\" Type=\"") +
           kOfficeRelationshipTypes + QStringLiteral("extended-properties\" Target=\"docProps/app.xml\"/>\n</Relationships>");
}

QString applicationProperties() {
    return kDeclaration + QStringLiteral(
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">\n"
        "  <Application>Corvane</Application><AppVersion>1.0</AppVersion>\n"
        "</Properties>");
}

// The same timestamp serves as creation and modification time. The title is element text here; the
// attribute escaping also replaces quotes, which is equally valid in that place.
QString coreProperties(const QString &title, const QString &timestamp) {
    return kDeclaration +
           QStringLiteral(
               "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
               "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
               "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
               "  <dc:title>") +
           OOXMLEscaping::escapeAttribute(title) +
           QStringLiteral("</dc:title>\n"
                          "  <dc:creator>Corvane</dc:creator>\n"
                          "  <cp:lastModifiedBy>Corvane</cp:lastModifiedBy>\n"
                          "  <dcterms:created xsi:type=\"dcterms:W3CDTF\">") +
           timestamp +
           QStringLiteral("</dcterms:created>\n"
                          "  <dcterms:modified xsi:type=\"dcterms:W3CDTF\">") +
           timestamp + QStringLiteral("</dcterms:modified>\n</cp:coreProperties>");
}

// Relationships of the main document part, so "styles.xml" is resolved against the "word" folder.
// The fixed "rIdStyles" cannot clash with ids of the form "rIdLink1". With an empty list the
// styles entry alone remains.
QString documentRelationships(const QList<DOCXPackage::Relationship> &relationships) {
    QString out = kDeclaration + QStringLiteral("<Relationships xmlns=\"") + kRelationshipsNamespace +
                  QStringLiteral("\">\n  <Relationship Id=\"rIdStyles\" Type=\"") + kOfficeRelationshipTypes +
                  QStringLiteral("styles\" Target=\"styles.xml\"/>\n  ");
    for (const auto &relationship : relationships) {
        // The id goes in unescaped and must therefore be plain attribute text. The target is a URL
        // that may contain "&", hence the escaping. "External" marks it as an address outside the
        // package; without it a reader would look for a part of that name.
        out += QStringLiteral("<Relationship Id=\"") + relationship.id + QStringLiteral("\" Type=\"") +
               kOfficeRelationshipTypes + QStringLiteral("hyperlink\" Target=\"") +
               OOXMLEscaping::escapeAttribute(relationship.target) + QStringLiteral("\" TargetMode=\"External\"/>");
    }
    return out + QStringLiteral("\n</Relationships>");
}

// Spacing is in twentieths of a point and size in half points, while outline levels count from
// zero. Level 2 with "280", "120" and "30" gives the style "Heading2" with 14 pt before, 6 pt
// after, 15 pt bold text and outline level 1. keepNext holds a heading on the same page as the
// paragraph after it.
QString headingStyle(int level, const char *before, const char *after, const char *size) {
    return QStringLiteral("  <w:style w:type=\"paragraph\" w:styleId=\"Heading%1\"><w:name w:val=\"heading %1\"/>"
                          "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/>"
                          "<w:pPr><w:keepNext/><w:spacing w:before=\"%2\" w:after=\"%3\"/><w:outlineLvl w:val=\"%4\"/></w:pPr>"
                          "<w:rPr><w:b/><w:sz w:val=\"%5\"/></w:rPr></w:style>\n")
        .arg(level)
        .arg(QLatin1String(before), QLatin1String(after))
        .arg(level - 1)
        .arg(QLatin1String(size));
}

// "Normal" is the default paragraph style at 11 pt (22 half points), and the headings are based on
// it and return to it for the next paragraph. The style ids are what a document body refers to, so
// they must stay in step with it; headings exist for levels 1 to 3.
QString styles() {
    return kDeclaration +
           QStringLiteral("<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n"
                          "  <w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
                          "<w:qFormat/><w:rPr><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr></w:style>\n") +
           headingStyle(1, "360", "160", "36") + headingStyle(2, "280", "120", "30") + headingStyle(3, "220", "100", "26") +
           QStringLiteral("  <w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:name w:val=\"Hyperlink\"/>"
                          "<w:uiPriority w:val=\"99\"/><w:unhideWhenUsed/><w:rPr><w:color w:val=\"0563C1\"/>"
                          "<w:u w:val=\"single\"/></w:rPr></w:style>\n"
                          "</w:styles>");
}

} // namespace

// The content types lead the list, and archiveData() hands the files to the archive in this order.
QList<std::pair<QString, QString>> DOCXPackage::parts(const QString &timestamp) const {
    return {
        {QStringLiteral("[Content_Types].xml"), contentTypes()},
        {QStringLiteral("_rels/.rels"), packageRelationships()},
        {QStringLiteral("docProps/app.xml"), applicationProperties()},
        {QStringLiteral("docProps/core.xml"), coreProperties(m_title, timestamp)},
        {QStringLiteral("word/document.xml"), m_documentXML},
        {QStringLiteral("word/_rels/document.xml.rels"), documentRelationships(m_relationships)},
        {QStringLiteral("word/styles.xml"), styles()},
    };
}

QByteArray DOCXPackage::archiveData() const {
    // ISO 8601 in UTC without fractional seconds: "2024-05-01T09:30:00Z".
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    QList<ZIPArchive::File> files;
    for (const auto &[path, text] : parts(now))
        files.append({path, text.toUtf8()});
    return ZIPArchive(std::move(files)).archiveData();
}
