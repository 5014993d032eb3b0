/*
 * Returns the page body exactly as given, ignoring the source URL.
 */
#include "LocalImageInliner.h"

QString inlineLocalImages(const QString &html, const std::optional<QUrl> &) {
    return html;
}
