#include "richtext/HtmlAttributedImport.h"

#include <QFontDatabase>
#include <QHash>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

namespace Platform {

namespace {

// Never reads a file or fetches anything: images, style sheets and the like stay unloaded.
class ResourcelessDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

const QRegularExpression &removedElementsPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("<script\\b[^>]*>.*?</script\\s*>"
                       "|<style\\b[^>]*>.*?</style\\s*>"
                       "|<a\\b[^>]*\\bclass\\s*=\\s*\"[^\"]*(?<![\\w-])corvane-heading-anchor(?![\\w-])[^\"]*\"[^>]*>.*?</a\\s*>"
                       "|<nav\\b[^>]*\\bclass\\s*=\\s*\"[^\"]*(?<![\\w-])corvane-toc(?![\\w-])[^\"]*\"[^>]*>.*?</nav\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption |
            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Qt's font size factors for FontSizeAdjustment -2..+4 (h1 +3 ... h5 -1).
double sizeFactor(int adjustment) {
    switch (adjustment) {
    case -2: return 0.7;
    case -1: return 0.8;
    case 0: return 1.0;
    case 1: return 1.2;
    case 2: return 1.5;
    case 3: return 2.0;
    default: return adjustment < -2 ? 0.7 : 2.4;
    }
}

// Sizes as the page meant them: pt, else px taken as pt (Qt keeps only whole px), else the
// heading's adjustment of 12 pt. QTextCharFormat::font() would let the adjustment win.
double pointSizeOf(const QTextCharFormat &format) {
    if (format.hasProperty(QTextFormat::FontPointSize))
        return format.doubleProperty(QTextFormat::FontPointSize);
    if (format.hasProperty(QTextFormat::FontPixelSize))
        return format.intProperty(QTextFormat::FontPixelSize);
    if (format.hasProperty(QTextFormat::FontSizeAdjustment))
        return 12.0 * sizeFactor(format.intProperty(QTextFormat::FontSizeAdjustment));
    return 12.0;
}

// Judged from the names alone where possible: QFontInfo answers from installed fonts, so a page
// asking for an absent monospace family would lose its code formatting.
bool isFixedPitch(const QTextCharFormat &format) {
    if (format.fontFixedPitch())
        return true;
    static const QStringList monospaceFamilies{
        QStringLiteral("monospace"), QStringLiteral("ui-monospace"), QStringLiteral("Menlo"),
        QStringLiteral("Monaco"), QStringLiteral("Courier"), QStringLiteral("Courier New"),
        QStringLiteral("Consolas"), QStringLiteral("SF Mono"), QStringLiteral("SFMono-Regular"),
        QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"), QStringLiteral("IBM Plex Mono")};
    const QStringList families = format.fontFamilies().toStringList();
    for (const QString &family : families) {
        if (monospaceFamilies.contains(family.trimmed(), Qt::CaseInsensitive))
            return true;
    }
    return !families.isEmpty() && QFontDatabase::isFixedPitch(families.first());
}

std::optional<AttributedLink> linkOf(const QTextCharFormat &format) {
    // A heading with an id is an anchor too, with an empty href.
    if (!format.isAnchor() || format.anchorHref().isEmpty())
        return std::nullopt;
    const QString href = format.anchorHref();
    const bool isURL = QUrl(href, QUrl::StrictMode).isValid();
    return AttributedLink{isURL ? AttributedLink::Kind::url : AttributedLink::Kind::text, href};
}

// The start numbers of the page's non-empty ordered lists, in document order. Qt 6.4 ignores
// <ol start>, so a list starting at 3 would otherwise be numbered from 1.
QList<int> orderedListStarts(const QString &html) {
    static const QRegularExpression pattern(
        QStringLiteral("<ol\\b([^>]*)>(?!\\s*</ol\\s*>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression startPattern(QStringLiteral("\\bstart\\s*=\\s*[\"']?\\s*(-?\\d{1,9})"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QList<int> starts;
    for (auto it = pattern.globalMatch(html); it.hasNext();) {
        const auto start = startPattern.match(it.next().captured(1));
        starts.append(start.hasMatch() ? start.captured(1).toInt() : 1);
    }
    return starts;
}

class ListMarkers {
public:
    explicit ListMarkers(QList<int> starts) : m_starts(std::move(starts)) {}

    std::optional<QString> markerFor(const QTextBlock &block) {
        const QTextList *list = block.textList();
        if (!list)
            return std::nullopt;
        const QTextListFormat::Style style = list->format().style();
        if (style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle || style == QTextListFormat::ListSquare)
            return QStringLiteral("• ");
        auto known = m_listStarts.constFind(list);
        if (known == m_listStarts.cend())
            known = m_listStarts.insert(list, m_next < m_starts.size() ? m_starts[m_next++] : 1);
        if (style == QTextListFormat::ListDecimal)
            return QString::number(*known + list->itemNumber(block)) + QStringLiteral(". ");
        return list->itemText(block) + QLatin1Char(' ');
    }

private:
    QList<int> m_starts;
    qsizetype m_next = 0;
    QHash<const QTextList *, int> m_listStarts;
};

} // namespace

QString HtmlAttributedImport::withoutChrome(const QString &html) {
    QString out = html;
    out.remove(removedElementsPattern());
    return out;
}

QList<AttributedParagraph> HtmlAttributedImport::import(const QString &html) {
    ResourcelessDocument document;
    QFont font;
    font.setPointSizeF(12); // a document size, not a view size
    document.setDefaultFont(font);
    document.setDefaultStyleSheet(QStringLiteral("del{text-decoration:line-through}"));
    const QString prepared = withoutChrome(html);
    document.setHtml(prepared);
    ListMarkers markers(orderedListStarts(prepared));

    QList<AttributedParagraph> paragraphs;
    // QTextDocument::begin()/next() walks every block, table cells included.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        AttributedParagraph paragraph;
        paragraph.headingLevel = block.blockFormat().headingLevel();
        if (auto marker = markers.markerFor(block)) {
            AttributedRun run;
            run.text = *marker;
            paragraph.runs.append(run);
        }

        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            AttributedRun run;
            run.text = fragment.text();
            run.pointSize = pointSizeOf(format);
            // Qt leaves h6 at normal weight.
            run.bold = format.fontWeight() >= QFont::DemiBold || paragraph.headingLevel == 6;
            run.italic = format.fontItalic();
            run.fixedPitch = isFixedPitch(format);
            run.strike = format.fontStrikeOut();
            run.underline = format.fontUnderline();
            run.link = linkOf(format);
            // Qt splits fragments on attributes we do not keep (a heading's id anchor on its first
            // letter, colours): neighbours that look the same become one run.
            if (!paragraph.runs.isEmpty()) {
                AttributedRun &last = paragraph.runs.last();
                AttributedRun probe = run;
                probe.text = last.text;
                if (probe == last) {
                    last.text += run.text;
                    continue;
                }
            }
            paragraph.runs.append(std::move(run));
        }
        paragraphs.append(std::move(paragraph));
    }
    return paragraphs;
}

} // namespace Platform
