#include "LocalMarkdownImages.h"

#include "CorvaneError.h"
#include "FileReader.h"
#include "HTMLCharacterReferences.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

#include <vector>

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

std::optional<QString> imageMimeType(const QString &path) {
    const QString name = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    if (!name.startsWith(QLatin1String("image/")))
        return std::nullopt;
    return name;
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

    struct Match {
        qsizetype start;
        qsizetype length;
        QString source;
    };
    std::vector<Match> matches;
    for (auto it = localImagePattern().globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        matches.push_back({m.capturedStart(2), m.capturedLength(2), m.captured(2)});
    }
    if (matches.empty())
        return html;

    // Decided from the last image to the first, so the images nearest the end win the page budget.
    std::vector<std::optional<QString>> replacements(matches.size());
    qint64 total = 0;
    for (auto i = matches.size(); i-- > 0;) {
        const auto path = confinedImagePath(decodeAttributeEntities(matches[i].source), baseFolder, basePrefix);
        if (!path)
            continue;
        const auto mime = imageMimeType(*path);
        if (!mime)
            continue;
        const QFileInfo info(*path);
        const qint64 size = info.size();
        if (!info.isFile() || size <= 0 || size > maxInlinedImageBytes || total + size > maxInlinedTotalBytes)
            continue;
        QByteArray bytes;
        try {
            // Regular files only, opened non-blocking: a FIFO swapped in after the check cannot hang.
            bytes = Platform::FileReader::readBytes(*path, size);
        } catch (const CorvaneError &) {
            continue;
        }
        if (bytes.size() != size)
            continue;
        replacements[i] = QStringLiteral("data:") + *mime + QStringLiteral(";base64,") +
                          QString::fromLatin1(bytes.toBase64());
        total += size;
    }

    QString out;
    qsizetype from = 0;
    for (size_t i = 0; i < matches.size(); ++i) {
        if (!replacements[i])
            continue;
        out += QStringView(html).mid(from, matches[i].start - from);
        out += *replacements[i];
        from = matches[i].start + matches[i].length;
    }
    out += QStringView(html).mid(from);
    return out;
}
