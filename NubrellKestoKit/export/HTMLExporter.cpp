#include "HTMLExporter.h"

#include "AtomicFileWriter.h"
#include "BackgroundWork.h"
#include "ExportError.h"
#include "FileReadError.h"
#include "FileReader.h"
#include "FileWriteError.h"
#include "HTMLCharacterReferences.h"
#include "PercentDecoding.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace {

const QRegularExpression &articlePattern() {
    static const QRegularExpression pattern(QStringLiteral("(?is)(<article\\b[^>]*>)(.*?)(</article>)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// (*ANY): "." stops at every line break (CR, NEL, U+2028 ...), not only at LF.
const QRegularExpression &imagePattern() {
    static const QRegularExpression pattern(QStringLiteral("(*ANY)(?i)(<img\\b[^>]*?\\bsrc\\s*=\\s*)([\"'])(.*?)\\2"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &schemePattern() {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    return pattern;
}

class ImageEmbedder {
public:
    explicit ImageEmbedder(const std::optional<QUrl> &sourceURL) : m_sourceURL(sourceURL) {}

    QString resolved(const QString &value) {
        if (value.startsWith(QLatin1String("data:")))
            return value;
        const QString decoded = decodeHTMLCharacterReferences(value);
        const auto scheme = schemePattern().match(decoded);
        if (scheme.hasMatch()) {
            if (scheme.captured().chopped(1).toLower() != QLatin1String("file"))
                throw ExportError(ExportError::Kind::remoteAssetNotAllowed);
            baseFolder(); // a file: source needs a saved document, like a relative one
            const QUrl url(decoded);
            const QString path = url.toLocalFile();
            const bool localHost = url.host().isEmpty() || url.host() == QLatin1String("localhost");
            // "file:rel.png" would resolve against the working directory.
            if (!url.isValid() || !localHost || !QDir::isAbsolutePath(path))
                throw ExportError::assetReadFailed(QFileInfo(path.isEmpty() ? url.path() : path).fileName());
            return dataURI(QDir::cleanPath(path));
        }
        const QString relative = Platform::percentDecoded(decoded).value_or(decoded);
        // A leading "/" is still below the document's folder.
        return dataURI(QDir::cleanPath(baseFolder() + QLatin1Char('/') + relative));
    }

private:
    QString baseFolder() const {
        if (!m_sourceURL || !m_sourceURL->isLocalFile() || m_sourceURL->toLocalFile().isEmpty())
            throw ExportError(ExportError::Kind::missingSourceDocument);
        return QFileInfo(m_sourceURL->toLocalFile()).absolutePath();
    }

    // Only a regular file (links resolved) whose name has an image type, within the size caps.
    QString dataURI(const QString &path) {
        const QString name = QFileInfo(path).fileName();
        const QString target = QFileInfo(path).canonicalFilePath();
        if (target.isEmpty() || !QFileInfo(target).isFile())
            throw ExportError::assetReadFailed(name);
        static const QMimeDatabase mimeDatabase;
        if (!mimeDatabase.mimeTypeForFile(target, QMimeDatabase::MatchExtension).name().startsWith(QLatin1String("image/")))
            throw ExportError::assetReadFailed(name);
        QByteArray bytes;
        try {
            bytes = Platform::FileReader::readBytes(target, HTMLExporter::kMaxImageBytes);
        } catch (const Platform::FileReadError &) {
            throw ExportError::assetReadFailed(name);
        }
        if (m_total + bytes.size() > HTMLExporter::kMaxPageImageBytes)
            throw ExportError::assetReadFailed(name);
        m_total += bytes.size();
        return QStringLiteral("data:") + HTMLExporter::mediaType(QFileInfo(path).suffix()) +
               QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
    }

    std::optional<QUrl> m_sourceURL;
    qint64 m_total = 0;
};

} // namespace

HTMLExporter::HTMLExporter()
    : m_format(QStringLiteral("kesto.export.html"), QStringLiteral("HTML Export"), QStringLiteral("html"),
               QStringLiteral("text/html")) {}

QString HTMLExporter::mediaType(const QString &extension) {
    const QString e = extension.toLower();
    if (e == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (e == QLatin1String("jpg") || e == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (e == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    if (e == QLatin1String("svg"))
        return QStringLiteral("image/svg+xml");
    if (e == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    return QStringLiteral("application/octet-stream");
}

QString HTMLExporter::inlinedPage(const QString &html, const std::optional<QUrl> &sourceURL) {
    const auto article = articlePattern().match(html);
    if (!article.hasMatch())
        return html;
    const QString content = article.captured(2);

    struct Replacement {
        qsizetype start;
        qsizetype length;
        QString text;
    };
    QList<Replacement> replacements;
    for (auto it = imagePattern().globalMatch(content); it.hasNext();) {
        const auto match = it.next();
        replacements.append({match.capturedStart(3), match.capturedLength(3), match.captured(3)});
    }
    // Resolved from the last image to the first: the caps then keep the images nearest the end,
    // and the error reported is the last failing image's.
    ImageEmbedder embedder(sourceURL);
    for (auto r = replacements.rbegin(); r != replacements.rend(); ++r)
        r->text = embedder.resolved(r->text);

    // One splice pass over the page: the text before the article's content, the content with its
    // sources replaced, the rest.
    QString out;
    out.reserve(html.size());
    out += QStringView(html).left(article.capturedStart(2));
    qsizetype from = 0;
    for (const Replacement &r : std::as_const(replacements)) {
        out += QStringView(content).mid(from, r.start - from);
        out += r.text;
        from = r.start + r.length;
    }
    out += QStringView(content).mid(from);
    out += QStringView(html).mid(article.capturedEnd(2));
    return out;
}

QCoro::Task<void> HTMLExporter::exportDocument(ExportRequest request) {
    auto exporting = runInBackground([request] {
        const QByteArray page = inlinedPage(request.html(), request.context().sourceURL()).toUtf8();
        const QUrl &destination = request.destinationURL();
        if (!destination.isLocalFile())
            throw ExportError(ExportError::Kind::writeFailed);
        try {
            Platform::AtomicFileWriter::write(destination.toLocalFile(), page);
        } catch (const Platform::FileWriteError &) {
            throw ExportError(ExportError::Kind::writeFailed);
        }
    });
    co_await std::move(exporting);
}
