#include "LocalMarkdownImages.h"

#include "HTMLCharacterReferences.h"
#include "ImageSourceScanner.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The file a source value names inside the base folder, or nothing when the value is not a plain
// relative reference (scheme, host, query, absolute or empty path) or leaves the folder.
std::optional<QString> confinedImagePath(const QString &source, const QString &baseFolder,
                                         const QString &basePrefix) {
    // Tolerant parsing accepts literal spaces ("<my photo.png>" in Markdown) as "%20" would be.
    const QUrl reference(source, QUrl::TolerantMode);
    if (!reference.isValid() || !reference.scheme().isEmpty() || !reference.authority().isEmpty() ||
        reference.hasQuery())
        return std::nullopt;
    const QString path = reference.path(QUrl::FullyDecoded);
    // A decoded NUL would cut the path short in the C API and name another file.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QChar(u'\0')))
        return std::nullopt;
    // Symlinks resolved and ".." removed before the prefix check, so neither can escape the folder.
    const QString candidate = QFileInfo(baseFolder + QLatin1Char('/') + path).canonicalFilePath();
    if (candidate.isEmpty() || !candidate.startsWith(basePrefix))
        return std::nullopt;
    return candidate;
}

} // namespace

const QRegularExpression &localImagePattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(<img\b[^>]*?\ssrc\s*=\s*(["'])([^"']+)\1)"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

QString decodeAttributeEntities(const QString &value) {
    return decodeHTMLCharacterReferences(value, CharacterReferences::htmlEscapes);
}

QString inlineLocalImages(const QString &html, const std::optional<QUrl> &sourceURL) {
    if (!sourceURL || !sourceURL->isLocalFile())
        return html;
    const QString baseFolder = QDir(QFileInfo(sourceURL->toLocalFile()).absolutePath()).canonicalPath();
    if (baseFolder.isEmpty())
        return html;
    const QString basePrefix = baseFolder.endsWith(QLatin1Char('/')) ? baseFolder : baseFolder + QLatin1Char('/');

    // The images nearest the end win the page budget; one that cannot be inlined keeps its source.
    Platform::LocalImageRule::Budget budget;
    return ImageSourceScanner::rewrite(html, localImagePattern(), 2, [&](const QString &value) -> std::optional<QString> {
        const auto path = confinedImagePath(decodeAttributeEntities(value), baseFolder, basePrefix);
        if (!path)
            return std::nullopt;
        const auto image = Platform::LocalImageRule::admit(*path);
        if (!image || !budget.fits(image->size))
            return std::nullopt;
        const auto bytes = Platform::LocalImageRule::read(*image);
        if (!bytes || !budget.take(image->size))
            return std::nullopt;
        return QStringLiteral("data:") + image->mediaType + QStringLiteral(";base64,") +
               QString::fromLatin1(bytes->toBase64());
    });
}
