/*
 * Replaces one captured group in the matches of a pattern and copies the rest of the HTML
 * unchanged. Matches are collected first, then decide is asked about each value, then the result
 * is joined front to back.
 */
#include "ImageSourceScanner.h"

#include <vector>

QString ImageSourceScanner::rewrite(const QString &html, const QRegularExpression &pattern, int valueGroup,
                                    const Decision &decide) {
    struct Source {
        qsizetype start;
        qsizetype length;
        std::optional<QString> replacement;
    };
    std::vector<Source> sources;
    std::vector<QString> values;
    for (auto it = pattern.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        sources.push_back({match.capturedStart(valueGroup), match.capturedLength(valueGroup), std::nullopt});
        values.push_back(match.captured(valueGroup));
    }
    if (sources.empty())
        return html;
    // Runs from the last match to the first, so a decide that keeps state sees the values in
    // reverse document order.
    for (auto i = sources.size(); i-- > 0;)
        sources[i].replacement = decide(values[i]);

    QString out;
    out.reserve(html.size());
    qsizetype from = 0;
    for (const Source &source : sources) {
        // No replacement keeps the original value, whereas an empty string removes it.
        if (!source.replacement)
            continue;
        out += QStringView(html).mid(from, source.start - from);
        out += *source.replacement;
        from = source.start + source.length;
    }
    out += QStringView(html).mid(from);
    return out;
}
