/*
 * Edits a page's text by collecting replacements first and applying them in one copy. Rewriter
 * walks the tags from front to back and notes each change as a range of the original text, so
 * offsets stay valid while it searches. applied() then joins the untouched stretches and the
 * replacements, either into a QString or directly into UTF-8. The edits must be in ascending order
 * and must not overlap, which the walk and the sort in darkConditions() maintain.
 */
#include "web/PageRewrite.h"

#include "web/PageUrlMapping.h"

#include <QRegularExpression>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace Platform {

namespace {

QString pageSchemeSource() { return QString::fromLatin1(PageUrlMapping::scheme()) + QLatin1Char(':'); }

// Works on the policy's text, split at semicolons. "img-src file: data:; script-src 'none'"
// becomes "img-src file: data: corvane-page:; script-src 'none'"; a directive without file:, or
// one that already has the page scheme, is left as it is.
QString admitInPolicy(const QString &policy) {
    static const QStringList resourceDirectives{QStringLiteral("img-src"), QStringLiteral("media-src"),
                                                QStringLiteral("font-src")};
    const QString source = pageSchemeSource();
    QStringList directives = policy.split(QLatin1Char(';'));
    for (QString &directive : directives) {
        const QStringList tokens = directive.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (tokens.isEmpty() || !resourceDirectives.contains(tokens.first().toLower()))
            continue;
        bool admitsFile = false;
        bool admitsPage = false;
        // Token 0 is the directive's name, so the sources start at 1.
        for (qsizetype i = 1; i < tokens.size(); ++i) {
            admitsFile |= tokens[i].compare(QLatin1String("file:"), Qt::CaseInsensitive) == 0;
            admitsPage |= tokens[i].compare(source, Qt::CaseInsensitive) == 0;
        }
        if (!admitsFile || admitsPage)
            continue;
        // The source goes before trailing white space, which keeps the policy's own layout.
        qsizetype end = directive.size();
        while (end > 0 && directive.at(end - 1).isSpace())
            --end;
        directive.insert(end, QLatin1Char(' ') + source);
    }
    return directives.join(QLatin1Char(';'));
}

// A half-open range of the original text: end is the first character kept. Equal start and end
// make a pure insertion.
struct Edit {
    qsizetype start;
    qsizetype end;
    QString replacement;
};

// Finds the edits by walking the page's tags once: comments and scripts are stepped over whole,
// style elements searched for the dark-scheme conditions, the head's meta elements read.
class Rewriter {
public:
    // The page and the callback are held by reference, so both must outlive the Rewriter.
    Rewriter(const QString &html, bool admitScheme, const PageRewrite::ForEngine &options)
        : m_html(html), m_admitScheme(admitScheme), m_appearance(options.appearance), m_holdScript(options.holdScript),
          m_externalScript(options.externalScript) {}

    // Each step continues at least one character further, so the walk ends on any input. An
    // unclosed comment, script or style runs to the end of the page. The collected edits are moved
    // out, so this can be called once per Rewriter.
    std::vector<Edit> edits() {
        bool inHead = true;
        qsizetype at = m_html.indexOf(QLatin1Char('<'));
        while (at >= 0 && at < m_html.size()) {
            qsizetype next = at + 1;
            if (QStringView(m_html).sliced(at).startsWith(QLatin1String("<!--"))) {
                const qsizetype close = m_html.indexOf(QLatin1String("-->"), at + 4);
                next = close < 0 ? m_html.size() : close + 3;
            } else if (startsTag(at, QLatin1String("<script"))) {
                // Continues at the end tag, not inside the script, so markup within script strings
                // is never taken for tags. The end tag matches no branch and is passed over.
                next = endTag(at + 7, QLatin1String("</script"));
                if (m_externalScript)
                    externalize(at, next);
            } else if (startsTag(at, QLatin1String("<style"))) {
                const qsizetype open = m_html.indexOf(QLatin1Char('>'), at);
                if (open < 0)
                    break;
                next = endTag(open + 1, QLatin1String("</style"));
                if (m_appearance)
                    darkConditions(open + 1, next);
            } else if (inHead && (startsTag(at, QLatin1String("</head")) || startsTag(at, QLatin1String("<body")))) {
                // From here on meta elements are ignored, so those in the page's body change
                // nothing.
                inHead = false;
            } else if (inHead && startsTag(at, QLatin1String("<meta"))) {
                const qsizetype close = m_html.indexOf(QLatin1Char('>'), at);
                if (close < 0)
                    break;
                meta(at, close + 1);
                next = close + 1;
            }
            at = m_html.indexOf(QLatin1Char('<'), next);
        }
        return std::move(m_edits);
    }

private:
    // The character after the name must end it, so "</header>" is not taken for "</head" and the
    // head is not left too early.
    bool startsTag(qsizetype at, QLatin1String name) const {
        if (m_html.size() < at + name.size() + 1 ||
            QStringView(m_html).sliced(at, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            return false;
        const QChar after = m_html.at(at + name.size());
        return after.isSpace() || after == QLatin1Char('>') || after == QLatin1Char('/');
    }

    // Where the element's end tag starts (any letter case), or the end of the page. Only the
    // page's "<" are looked at, which keeps the long inlined scripts cheap to step over.
    qsizetype endTag(qsizetype from, QLatin1String name) const {
        for (qsizetype at = m_html.indexOf(QLatin1Char('<'), from); at >= 0; at = m_html.indexOf(QLatin1Char('<'), at + 1)) {
            if (m_html.size() >= at + name.size() &&
                QStringView(m_html).sliced(at, name.size()).compare(name, Qt::CaseInsensitive) == 0)
                return at;
        }
        return m_html.size();
    }

    // Takes the range between the style element's opening and end tags. Matches are found relative
    // to that range, so from is added to place them in the page.
    void darkConditions(qsizetype from, qsizetype to) {
        const QString replacement = *m_appearance == PageAppearance::dark ? QStringLiteral("@media all")
                                                                          : QStringLiteral("@media not all");
        const QStringView style = QStringView(m_html).sliced(from, to - from);
        for (QLatin1String spelling :
             {QLatin1String("@media (prefers-color-scheme: dark)"), QLatin1String("@media(prefers-color-scheme:dark)")}) {
            for (qsizetype at = style.indexOf(spelling); at >= 0; at = style.indexOf(spelling, at + spelling.size()))
                m_edits.push_back({from + at, from + at + spelling.size(), replacement});
        }
        // Each spelling is searched in its own pass, so a compact condition at 500 is pushed after
        // a spaced one at 900. Sorting restores the order that applied() needs; edits from earlier
        // elements start before both and keep their place.
        std::sort(m_edits.begin(), m_edits.end(), [](const Edit &a, const Edit &b) { return a.start < b.start; });
    }

    // A large inline script with a nonce becomes the same element loading its text from the URL
    // the loader gives.
    void externalize(qsizetype start, qsizetype closeTag) {
        // The length is counted in UTF-16 units between the tags, so 65536 characters qualify and
        // 65535 stay inline. An opening tag that does not close before the end tag is left alone.
        const qsizetype open = m_html.indexOf(QLatin1Char('>'), start);
        if (open < 0 || open >= closeTag || closeTag - open - 1 < PageRewrite::kExternalScriptLength)
            return;
        static const QRegularExpression nonceOrSource(QStringLiteral("\\b(nonce|src)\\s*="), QRegularExpression::CaseInsensitiveOption);
        const QString openTag = m_html.mid(start, open + 1 - start);
        bool hasNonce = false;
        // An element with a src attribute already loads its text from elsewhere and is left
        // unchanged, whichever attribute comes first.
        for (auto it = nonceOrSource.globalMatch(openTag); it.hasNext();) {
            if (it.next().captured(1).compare(QLatin1String("src"), Qt::CaseInsensitive) == 0)
                return;
            hasNonce = true;
        }
        const qsizetype closeEnd = m_html.indexOf(QLatin1Char('>'), closeTag);
        if (!hasNonce || closeEnd < 0)
            return;
        // Must pass a view into the page and not a copy: PageLoader::load() derives the script's
        // offset from the view's address.
        const std::optional<QString> url = m_externalScript(QStringView(m_html).sliced(open + 1, closeTag - open - 1));
        if (!url)
            return;
        QString replacement = openTag;
        // Inserted before the final ">", so the nonce and other attributes stay. <script
        // nonce="a"> becomes <script nonce="a" src="..."></script>, and the edit's range covers
        // the inline text, which drops out.
        replacement.insert(replacement.size() - 1, QStringLiteral(" src=\"%1\"").arg(url->toHtmlEscaped()));
        replacement += QStringLiteral("</script>");
        m_edits.push_back({start, closeEnd + 1, replacement});
    }

    void meta(qsizetype start, qsizetype end) {
        static const QRegularExpression policyEquiv(
            QStringLiteral("\\bhttp-equiv\\s*=\\s*([\"']?)content-security-policy\\1"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression colorScheme(QStringLiteral("\\bname\\s*=\\s*([\"']?)color-scheme\\1"),
                                                    QRegularExpression::CaseInsensitiveOption);
        // Two alternatives, as a policy in double quotes contains single quotes such as 'self',
        // and those must not end the value.
        static const QRegularExpression contentAttribute(QStringLiteral("\\bcontent\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"),
                                                         QRegularExpression::CaseInsensitiveOption);
        const QString tag = m_html.mid(start, end - start);
        const bool isPolicy = m_admitScheme && policyEquiv.match(tag).hasMatch();
        const bool isScheme = m_appearance && colorScheme.match(tag).hasMatch();
        if (!isPolicy && !isScheme)
            return;
        const auto content = contentAttribute.match(tag);
        if (!content.hasMatch())
            return;
        // The alternative that did not take part has a start of -1. Offsets are relative to the
        // copied tag, so start is added to get the position in the page.
        const int group = content.capturedStart(1) >= 0 ? 1 : 2;
        const qsizetype valueStart = start + content.capturedStart(group);
        const QString value = isPolicy ? admitInPolicy(content.captured(group))
                                       : (*m_appearance == PageAppearance::dark ? QStringLiteral("dark") : QStringLiteral("light"));
        // Replaces the value between the quotes and leaves the quotes. It is pushed before the
        // insertion below, which lies at the tag's end, so the order holds.
        m_edits.push_back({valueStart, valueStart + content.capturedLength(group), value});
        if (isPolicy && m_holdScript) {
            static const QRegularExpression nonce(QStringLiteral("'nonce-([A-Za-z0-9+/=_-]+)'"));
            const auto found = nonce.match(content.captured(group));
            if (found.hasMatch()) {
                // Carries the policy's own nonce, so that policy lets the script run. A policy
                // without a nonce gets no hold script.
                m_edits.push_back({end, end,
                                   QStringLiteral("<script nonce=\"%1\" src=\"%2\"></script>")
                                       .arg(found.captured(1), m_holdScript->toHtmlEscaped())});
                // At most one hold script per page, even when the head has several policies.
                m_holdScript.reset();
            }
        }
    }

    const QString &m_html;
    const bool m_admitScheme;
    const std::optional<PageAppearance> m_appearance;
    std::optional<QString> m_holdScript;
    const std::function<std::optional<QString>(QStringView)> &m_externalScript;
    std::vector<Edit> m_edits;
};

// The caller gives the target and how to append to it. With "abcdef" and the edits {1, 3, "X"} and
// {4, 4, "Y"} it appends a, X, d, Y, ef, giving "aXdYef". An edit starting before the previous
// one's end would give a negative length here.
template <typename Out, typename Append>
Out applied(const QString &html, const std::vector<Edit> &edits, Out out, Append append) {
    qsizetype copied = 0;
    for (const Edit &edit : edits) {
        append(out, QStringView(html).sliced(copied, edit.start - copied));
        append(out, QStringView(edit.replacement));
        copied = edit.end;
    }
    append(out, QStringView(html).sliced(copied));
    return out;
}

QString rewritten(const QString &html, bool admitScheme, std::optional<PageAppearance> appearance) {
    PageRewrite::ForEngine options;
    options.appearance = appearance;
    const std::vector<Edit> edits = Rewriter(html, admitScheme, options).edits();
    // Without edits the same string is returned, which shares its data and copies no text.
    if (edits.empty())
        return html;
    QString out;
    out.reserve(html.size() + 256);
    return applied(html, edits, std::move(out), [](QString &o, QStringView piece) { o += piece; });
}

} // namespace

QByteArray PageRewrite::forEngine(const QString &html, const ForEngine &options) {
    const std::vector<Edit> edits = Rewriter(html, true, options).edits();
    // Straight into UTF-8: the page is copied once.
    qsizetype length = html.size();
    // Each edit adds its replacement and takes away its range: "@media all" for the 35 characters
    // of the spaced condition changes the length by 10 - 35 = -25.
    for (const Edit &edit : edits)
        length += edit.replacement.size() - (edit.end - edit.start);
    QStringEncoder encoder(QStringEncoder::Utf8);
    // The encoder's figure is an upper bound for this many UTF-16 units, so the buffer needs no
    // growth while writing. The real end is known after encoding, and the array is cut there.
    QByteArray out(encoder.requiredSpace(length), Qt::Uninitialized);
    // The target is a bare pointer that the lambda moves forward with each piece, so the returned
    // value is the end of the written bytes.
    char *end = applied(html, edits, out.data(),
                        [&encoder](char *&o, QStringView piece) { o = encoder.appendToBuffer(o, piece); });
    out.truncate(end - out.constData());
    // Gives back the unused part of that bound, as the bytes are kept for as long as the page is
    // published.
    out.squeeze();
    return out;
}

QString PageRewrite::admitPageSchemeResources(const QString &html) { return rewritten(html, true, std::nullopt); }

// Leaves the policy untouched, so it also suits a piece of a page, such as the article content
// that replaceArticleOrLoad() passes.
QString PageRewrite::applyAppearance(const QString &html, PageAppearance appearance) {
    return rewritten(html, false, appearance);
}

} // namespace Platform
