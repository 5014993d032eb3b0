#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Replaces the sources of local images in a page body by data URIs; bodies rendered without a
// file URL pass unchanged.
QString inlineLocalImages(const QString &html, const std::optional<QUrl> &sourceURL);
