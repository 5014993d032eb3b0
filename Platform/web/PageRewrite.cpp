#include "PageRewrite.h"

#include "PageUrlMapping.h"

#include <QRegularExpression>
#include <QStringList>

namespace Platform {

namespace {

QString pageSchemeSource() { return QString::fromLatin1(PageUrlMapping::scheme()) + QLatin1Char(':'); }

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
        for (qsizetype i = 1; i < tokens.size(); ++i) {
            admitsFile |= tokens[i].compare(QLatin1String("file:"), Qt::CaseInsensitive) == 0;
            admitsPage |= tokens[i].compare(source, Qt::CaseInsensitive) == 0;
        }
        if (!admitsFile || admitsPage)
            continue;
        qsizetype end = directive.size();
        while (end > 0 && directive.at(end - 1).isSpace())
            --end;
        directive.insert(end, QLatin1Char(' ') + source);
    }
    return directives.join(QLatin1Char(';'));
}

} // namespace

QString PageRewrite::admitPageSchemeResources(const QString &html) {
    static const QRegularExpression headEnd(QStringLiteral("</head|<body"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression metaTag(QStringLiteral("<meta\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression policyEquiv(
        QStringLiteral("\\bhttp-equiv\\s*=\\s*([\"']?)content-security-policy\\1"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression contentAttribute(QStringLiteral("\\bcontent\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"),
                                                     QRegularExpression::CaseInsensitiveOption);
    const auto end = headEnd.match(html);
    const qsizetype headLength = end.hasMatch() ? end.capturedStart() : html.size();
    QString result;
    qsizetype copied = 0;
    auto tags = metaTag.globalMatch(QStringView(html).first(headLength));
    while (tags.hasNext()) {
        const auto tag = tags.next();
        const QString tagText = tag.captured();
        if (!policyEquiv.match(tagText).hasMatch())
            continue;
        const auto content = contentAttribute.match(tagText);
        if (!content.hasMatch())
            continue;
        const int group = content.capturedStart(1) >= 0 ? 1 : 2;
        const qsizetype valueStart = tag.capturedStart() + content.capturedStart(group);
        result += QStringView(html).sliced(copied, valueStart - copied);
        result += admitInPolicy(content.captured(group));
        copied = valueStart + content.capturedLength(group);
    }
    if (copied == 0)
        return html;
    result += QStringView(html).sliced(copied);
    return result;
}

QString PageRewrite::applyAppearance(const QString &html, PageAppearance appearance) {
    const QString replacement = appearance == PageAppearance::dark ? QStringLiteral("@media all")
                                                                   : QStringLiteral("@media not all");
    auto startsTag = [&](qsizetype at, QLatin1String name) {
        if (html.size() < at + name.size() + 1 || QStringView(html).sliced(at, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            return false;
        const QChar after = html.at(at + name.size());
        return after.isSpace() || after == QLatin1Char('>') || after == QLatin1Char('/');
    };
    auto findFrom = [&](QLatin1String what, qsizetype from) {
        const qsizetype at = html.indexOf(what, from, Qt::CaseInsensitive);
        return at < 0 ? html.size() : at;
    };

    QString result;
    result.reserve(html.size());
    qsizetype copied = 0;
    qsizetype at = html.indexOf(QLatin1Char('<'));
    while (at >= 0 && at < html.size()) {
        qsizetype next = at + 1;
        if (QStringView(html).sliced(at).startsWith(QLatin1String("<!--"))) {
            next = findFrom(QLatin1String("-->"), at + 4);
        } else if (startsTag(at, QLatin1String("<script"))) {
            next = findFrom(QLatin1String("</script"), at + 7);
        } else if (startsTag(at, QLatin1String("<style"))) {
            const qsizetype open = html.indexOf(QLatin1Char('>'), at);
            if (open < 0)
                break;
            const qsizetype close = findFrom(QLatin1String("</style"), open + 1);
            QString style = html.mid(open + 1, close - open - 1);
            style.replace(QLatin1String("@media (prefers-color-scheme: dark)"), replacement);
            style.replace(QLatin1String("@media(prefers-color-scheme:dark)"), replacement);
            result += QStringView(html).sliced(copied, open + 1 - copied);
            result += style;
            copied = close;
            next = close;
        }
        at = html.indexOf(QLatin1Char('<'), next);
    }
    result += QStringView(html).sliced(copied);
    return result;
}

} // namespace Platform
