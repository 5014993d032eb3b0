#pragma once

#include <QRegularExpression>
#include <QString>

#include <functional>
#include <optional>

// The one scanner over the src values of a page's image elements: every match of an image
// pattern is decided from the last to the first (so a page budget keeps the images nearest the
// end), then the text is rebuilt in one splice. A decision gives the new value, or nothing to
// keep the value as written; it may throw to refuse the whole page.
class ImageSourceScanner {
public:
    using Decision = std::function<std::optional<QString>(const QString &value)>;

    // `valueGroup` is the pattern's group holding the source value.
    static QString rewrite(const QString &html, const QRegularExpression &pattern, int valueGroup,
                           const Decision &decide);
};
