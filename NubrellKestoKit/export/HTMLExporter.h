#pragma once

#include "DocumentExporting.h"
#include "foundation/LocalImageRule.h"

#include <QUrl>

#include <optional>

// Self-contained HTML export: every image of the page's article becomes a data URI of the image
// file, so the page opens anywhere. Only regular image files are embedded (by extension, at most
// 8 MiB each and 24 MiB per page), wherever they lie; anything else, a remote image included,
// fails the whole export before anything is written.
class HTMLExporter : public DocumentExporting {
public:
    // The local image rule's caps, which the rendering core's inliner shares.
    static constexpr qint64 kMaxImageBytes = Platform::LocalImageRule::maxImageBytes;
    static constexpr qint64 kMaxPageImageBytes = Platform::LocalImageRule::maxPageBytes;

    HTMLExporter();

    ExportFormat format() const override { return m_format; }

    // Runs off the main thread. Throws ExportError.
    QCoro::Task<void> exportDocument(ExportRequest request) override;

    // The page with the first article's images inlined; sources resolve against the folder of
    // sourceURL. Throws ExportError (never writeFailed).
    static QString inlinedPage(const QString &html, const std::optional<QUrl> &sourceURL);

    // The data URI's media type for a file extension: png, jpg, jpeg, gif, svg, webp (any case),
    // else "application/octet-stream".
    static QString mediaType(const QString &extension);

private:
    ExportFormat m_format;
};
