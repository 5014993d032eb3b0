/*
 * Turns imported paragraphs into the XML of a Word document body. documentXML goes through the
 * paragraphs, each paragraph through its runs, and the text of a run is cut and escaped in
 * runContent. Links met on the way are collected in m_relationships, so relationships() is
 * complete only once documentXML has returned. Nothing resets that list: a second call on the same
 * builder keeps the earlier links and goes on with the numbering.
 */
#include "export/WordDocumentBuilder.h"

#include "export/OOXMLEscaping.h"

#include <QUrl>

namespace {

// Fills a paragraph that has no visible run, so that a blank line of the source stays a paragraph
// with a run in it.
const QString kEmptyRun = QStringLiteral("<w:r><w:t/></w:r>");

// Run content: text in w:t, TAB as w:tab, the line separator of <br> as w:br, the object
// replacement character of <img> dropped.
QString runContent(const QString &text) {
    QString out;
    QString pending;
    // Escapes a whole stretch of text at once. A character outside the BMP is two QChars, and
    // escapeText removes lone surrogates, so escaping one QChar at a time would lose every emoji.
    const auto flush = [&] {
        const QString escapedText = OOXMLEscaping::escapeText(pending);
        // A stretch that escaping empties, such as a single U+0001, writes no w:t. The content can
        // then be empty, which makes runXML drop the run.
        if (!escapedText.isEmpty())
            out += QStringLiteral("<w:t xml:space=\"preserve\">") + escapedText + QStringLiteral("</w:t>");
        pending.clear();
    };
    for (QChar c : text) {
        switch (c.unicode()) {
        case 0x0009:
            flush();
            out += QLatin1String("<w:tab/>");
            break;
        case 0x2028:
            flush();
            out += QLatin1String("<w:br/>");
            break;
        // No flush here: the text on both sides of a dropped image stays in one w:t, "a", U+FFFC,
        // "b" becoming "ab".
        case 0xFFFC:
            break;
        default:
            pending += c;
        }
    }
    // Text after the last tab or break is still pending here.
    flush();
    return out;
}

} // namespace

// A paragraph without text gets no style, even when it has a heading level. The largest run
// decides the size, so one 18 pt word in a 12 pt paragraph makes it a Heading3.
std::optional<QString> WordDocumentBuilder::paragraphStyle(const Platform::AttributedParagraph &paragraph) {
    bool hasText = false;
    double largest = 0;
    for (const auto &run : paragraph.runs) {
        hasText = hasText || !run.text.isEmpty();
        largest = std::max(largest, run.pointSize);
    }
    if (!hasText)
        return std::nullopt;
    // Qt's default heading sizes (24, 18, 14.4 pt) would make h2 a Heading3 and h3 plain text:
    // the heading level decides first, the size only for other blocks.
    if (paragraph.headingLevel >= 1 && paragraph.headingLevel <= 3)
        return QStringLiteral("Heading%1").arg(paragraph.headingLevel);
    // Reached by blocks outside levels 1 to 3 as well: a level 4 heading at 12 pt gets no style,
    // one at 20 pt becomes Heading2.
    if (largest >= 24)
        return QStringLiteral("Heading1");
    if (largest >= 19)
        return QStringLiteral("Heading2");
    if (largest >= 16)
        return QStringLiteral("Heading3");
    return std::nullopt;
}

QString WordDocumentBuilder::documentXML(const QList<Platform::AttributedParagraph> &paragraphs) {
    QString body;
    if (paragraphs.isEmpty())
        body = QStringLiteral("<w:p>") + kEmptyRun + QStringLiteral("</w:p>");
    for (const auto &paragraph : paragraphs)
        body += paragraphXML(paragraph);
    // w:sectPr has to be the last child of w:body. Its measures are twentieths of a point: 11906
    // by 16838 is A4, and 1134 is a margin of 56.7 pt or 2 cm.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">\n"
                          "  <w:body>") +
           body +
           QStringLiteral("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" "
                          "w:bottom=\"1134\" w:left=\"1134\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
                          "</w:sectPr></w:body>\n</w:document>");
}

QString WordDocumentBuilder::paragraphXML(const Platform::AttributedParagraph &paragraph) {
    QString runs;
    for (const auto &run : paragraph.runs)
        runs += runXML(run);
    if (runs.isEmpty())
        runs = kEmptyRun;
    // w:pPr must come before the runs in a w:p, so the style is written first.
    QString out = QStringLiteral("<w:p>");
    if (auto style = paragraphStyle(paragraph))
        out += QStringLiteral("<w:pPr><w:pStyle w:val=\"") + *style + QStringLiteral("\"/></w:pPr>");
    return out + runs + QStringLiteral("</w:p>");
}

QString WordDocumentBuilder::runXML(const Platform::AttributedRun &run) {
    // Decided before the link is looked at: a link without visible content returns early and
    // registers no relationship.
    const QString content = runContent(run.text);
    if (content.isEmpty())
        return {};
    // CT_RPr is a sequence: rStyle, rFonts, b, i, strike, u, shd.
    QString properties;
    // Applies to every link, also to one that gets no w:hyperlink below; such a run looks like a
    // link but leads nowhere.
    if (run.link)
        properties += QLatin1String("<w:rStyle w:val=\"Hyperlink\"/>");
    if (run.fixedPitch)
        properties += QLatin1String("<w:rFonts w:ascii=\"Menlo\" w:hAnsi=\"Menlo\"/>");
    if (run.bold)
        properties += QLatin1String("<w:b/>");
    if (run.italic)
        properties += QLatin1String("<w:i/>");
    if (run.strike)
        properties += QLatin1String("<w:strike/>");
    if (run.underline)
        properties += QLatin1String("<w:u w:val=\"single\"/>");
    if (run.fixedPitch)
        properties += QLatin1String("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F3F4F6\"/>");
    const QString element = QStringLiteral("<w:r><w:rPr>") + properties + QStringLiteral("</w:rPr>") + content +
                            QStringLiteral("</w:r>");
    if (run.link && run.link->kind == Platform::AttributedLink::Kind::url) {
        if (auto id = relationshipID(run.link->href))
            return QStringLiteral("<w:hyperlink r:id=\"") + *id + QStringLiteral("\">") + element +
                   QStringLiteral("</w:hyperlink>");
    }
    return element;
}

std::optional<QString> WordDocumentBuilder::relationshipID(const QString &href) {
    // A relative href or a bare "#part" has an empty scheme and so gets no relationship.
    const QString scheme = QUrl(href).scheme(); // lower-cased by QUrl
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
        return std::nullopt;
    // The key is the href as written: a QUrl round trip would lower-case the host and re-encode.
    if (auto found = m_relationshipIDs.constFind(href); found != m_relationshipIDs.cend())
        return *found;
    // The list only grows, so its size gives a fresh number: the first link is rIdLink1, the next
    // different one rIdLink2, and a repeat of the first gets rIdLink1 again. The hash and the list
    // must be extended together to keep this true.
    const QString id = QStringLiteral("rIdLink%1").arg(m_relationships.size() + 1);
    m_relationshipIDs.insert(href, id);
    m_relationships.append({id, href});
    return id;
}
