#pragma once

#include "foundation/LocalImageRule.h"

#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <optional>

// Local images of a page body embedded as data URIs, so the page shows them wherever it is
// loaded. Only regular image files inside the document's own folder tree are read.

// The largest image file inlined, and the largest sum of inlined image files of one page.
inline constexpr qint64 maxInlinedImageBytes = Platform::LocalImageRule::maxImageBytes;
inline constexpr qint64 maxInlinedTotalBytes = Platform::LocalImageRule::maxPageBytes;

// "<img" with a quoted src attribute: group 1 the quote, group 2 the value. Compiled once.
const QRegularExpression &localImagePattern();

// Replaces the src value of every local image by a data URI. With no source URL, or one that is
// not a file URL, the body passes unchanged; an image that cannot be inlined keeps its source.
QString inlineLocalImages(const QString &html, const std::optional<QUrl> &sourceURL);

// The character references our HTML escape writes (and "&#x27;"), decoded with "&amp;" last, so
// an attribute value reads back as the text it was written from.
QString decodeAttributeEntities(const QString &value);
