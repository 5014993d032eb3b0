#pragma once

#include "ExportImageProblem.h"
#include "foundation/CorvaneError.h"

#include <optional>

// Why the HTML export failed. Without a described image it has no text of its own: the generic
// error text is shown.
class ExportError : public CorvaneError {
public:
    enum class Kind { assetReadFailed, missingSourceDocument, remoteAssetNotAllowed, writeFailed };
    using ImageProblem = ExportImageProblem::Kind;

    explicit ExportError(Kind kind, std::optional<QString> assetName = std::nullopt);
    static ExportError assetReadFailed(const QString &fileName) { return ExportError(Kind::assetReadFailed, fileName); }
    // An image the export refused: the text names its source as the document wrote it and why.
    static ExportError imageRefused(Kind kind, std::optional<QString> assetName, const QString &source, ImageProblem problem);
    static QString imageProblemText(const QString &source, ImageProblem problem);

    Kind kind() const { return m_kind; }
    // For assetReadFailed: the last path component of the file that was tried.
    const std::optional<QString> &assetName() const { return m_assetName; }

    friend bool operator==(const ExportError &a, const ExportError &b) {
        return a.m_kind == b.m_kind && a.m_assetName == b.m_assetName;
    }

private:
    ExportError(Kind kind, std::optional<QString> assetName, const QString &description);

    Kind m_kind;
    std::optional<QString> m_assetName;
};
