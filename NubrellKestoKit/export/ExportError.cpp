/*
 * Builds the text of HTML export errors: a generic one derived from the kind, or a sentence naming
 * the refused image and the reason.
 */
#include "export/ExportError.h"

#include "KestoErrorDescription.h"

// The number of the kind goes into the generic text, so reordering the enum changes what is
// passed.
ExportError::ExportError(Kind kind, std::optional<QString> assetName)
    : CorvaneError(kestoGenericErrorDescription("ExportError", static_cast<int>(kind))), m_kind(kind),
      m_assetName(std::move(assetName)) {}

ExportError::ExportError(Kind kind, std::optional<QString> assetName, const QString &description)
    : CorvaneError(description), m_kind(kind), m_assetName(std::move(assetName)) {}

ExportError ExportError::imageRefused(Kind kind, std::optional<QString> assetName, const QString &source, ImageProblem problem) {
    return ExportError(kind, std::move(assetName), imageProblemText(source, problem));
}

QString ExportError::imageProblemText(const QString &source, ImageProblem problem) {
    // Both values go in with one arg() call, so a "%2" inside the image source stays as it is.
    return QStringLiteral("The image \u201C%1\u201D cannot be embedded: %2.").arg(source, ExportImageProblem::reason(problem));
}
