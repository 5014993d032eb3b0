/*
 * Makes a rendered page self-contained by replacing the image sources in its first article with
 * data URIs, then writes it to a local file. exportDocument() runs the whole job in the
 * background: inlinedPage() finds the article, the scanner passes each matched source to an
 * ImageEmbedder, and the results are joined with the untouched text around them. One embedder
 * serves the whole page because it carries the size budget. Any refusal is thrown out of the
 * rewriting, so the write is not reached.
 */
#include "export/HTMLExporter.h"

#include "ExportImageProblem.h"
#include "HTMLCharacterReferences.h"
#include "ImageSourceScanner.h"
#include "export/ExportError.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/BackgroundWork.h"
#include "foundation/FileWriteError.h"
#include "foundation/LocalImageRule.h"
#include "foundation/PercentDecoding.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QRegularExpression &articlePattern() {
    // Group 2 is the content between the tags. The lazy match stops at the first closing tag, and
    // the "s" option lets it run across line breaks.
    static const QRegularExpression pattern(QStringLiteral("(?is)(<article\\b[^>]*>)(.*?)(</article>)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// (*ANY): "." stops at every line break (CR, NEL, U+2028 ...), not only at LF.
const QRegularExpression &imagePattern() {
    // Group 1 is everything up to the value, group 2 the opening quote and group 3 the source. The
    // closing "\2" demands the same quote again, so a value in double quotes may contain an
    // apostrophe.
    static const QRegularExpression pattern(QStringLiteral("(*ANY)(?i)(<img\\b[^>]*?\\bsrc\\s*=\\s*)([\"'])(.*?)\\2"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &schemePattern() {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    return pattern;
}

// Every refusal names the source as the document wrote it and says why.
class ImageEmbedder {
public:
    using Problem = ExportError::ImageProblem;

    explicit ImageEmbedder(const std::optional<QUrl> &sourceURL) : m_sourceURL(sourceURL) {}

    // Takes the attribute value as written in the HTML and returns its replacement. A data URI
    // passes through unchanged and uses none of the budget.
    QString resolved(const QString &value) {
        if (value.startsWith(QLatin1String("data:")))
            return value;
        // Character references are decoded before the scheme is looked for, so "a&amp;b.png" names
        // the file "a&b.png" and a scheme spelled with references is still recognized.
        const QString decoded = decodeHTMLCharacterReferences(value);
        const auto scheme = schemePattern().match(decoded);
        if (scheme.hasMatch()) {
            // The match includes the colon, which chopped(1) removes: "HTTPS:" is compared as
            // "https" and refused as remote.
            if (scheme.captured().chopped(1).toLower() != QLatin1String("file"))
                throw ExportError::imageRefused(ExportError::Kind::remoteAssetNotAllowed, std::nullopt, decoded, Problem::remote);
            // Called for its exception alone; the returned folder is not used.
            baseFolder(decoded); // a file: source needs a saved document, like a relative one
            const QUrl url(decoded);
            const QString path = url.toLocalFile();
            const bool localHost = url.host().isEmpty() || url.host() == QLatin1String("localhost");
            // "file:rel.png" would resolve against the working directory.
            if (!url.isValid() || !localHost || !QDir::isAbsolutePath(path))
                throw ExportError::imageRefused(ExportError::Kind::assetReadFailed,
                                                QFileInfo(path.isEmpty() ? url.path() : path).fileName(), decoded, Problem::missing);
            return dataURI(QDir::cleanPath(path), decoded);
        }
        // Where percent decoding gives no result, the text is used as written. With the document
        // in "/docs", "my%20pic.png" becomes "/docs/my pic.png" and "/img/a.png" becomes
        // "/docs/img/a.png". Cleaning also resolves "..", so "../a.png" leads to "/a.png", outside
        // the folder.
        const QString relative = Platform::percentDecoded(decoded).value_or(decoded);
        // A leading "/" is still below the document's folder.
        return dataURI(QDir::cleanPath(baseFolder(relative) + QLatin1Char('/') + relative), relative);
    }

private:
    QString baseFolder(const QString &source) const {
        if (!m_sourceURL || !m_sourceURL->isLocalFile() || m_sourceURL->toLocalFile().isEmpty())
            throw ExportError::imageRefused(ExportError::Kind::missingSourceDocument, std::nullopt, source, Problem::unsavedDocument);
        return QFileInfo(m_sourceURL->toLocalFile()).absolutePath();
    }

    // Only what the local image rule admits; anything else fails the export, naming the file.
    QString dataURI(const QString &path, const QString &source) {
        const QString name = QFileInfo(path).fileName();
        // Returns the error rather than throwing it, which keeps the throw visible at every exit
        // below.
        const auto refused = [&](Problem problem) {
            return ExportError::imageRefused(ExportError::Kind::assetReadFailed, name, source, problem);
        };
        const auto image = Platform::LocalImageRule::admit(path);
        if (!image)
            throw refused(ExportImageProblem::ofLocalFile(path));
        // Tested before the read, so a file that would exceed the page's cap is not loaded. The
        // budget is charged further down, after the bytes have arrived.
        if (!m_budget.fits(image->size))
            throw refused(Problem::pageTooLarge);
        const auto bytes = Platform::LocalImageRule::read(*image);
        if (!bytes || !m_budget.take(image->size))
            throw refused(Problem::unreadable);
        return QStringLiteral("data:") + HTMLExporter::mediaType(QFileInfo(path).suffix()) +
               QStringLiteral(";base64,") + QString::fromLatin1(bytes->toBase64());
    }

    std::optional<QUrl> m_sourceURL;
    // Changes with every embedded image, so the order in which images are resolved decides which
    // one hits the cap.
    Platform::LocalImageRule::Budget m_budget;
};

} // namespace

HTMLExporter::HTMLExporter()
    : m_format(QStringLiteral("kesto.export.html"), QStringLiteral("HTML Export"), QStringLiteral("html"),
               QStringLiteral("text/html")) {}

QString HTMLExporter::mediaType(const QString &extension) {
    // The suffix comes without its dot and in any case: "photo.final.JPG" arrives as "JPG" and
    // gives "image/jpeg".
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

    // Resolved from the last image to the first: the caps then keep the images nearest the end,
    // and the error reported is the last failing image's.
    ImageEmbedder embedder(sourceURL);
    // The 3 selects the pattern's source group, the part that is replaced.
    const QString content = ImageSourceScanner::rewrite(article.captured(2), imagePattern(), 3,
                                                        [&](const QString &value) -> std::optional<QString> {
                                                            return embedder.resolved(value);
                                                        });
    QString out;
    // The exact final length: a page of 1000 characters whose article content grows from 200 to
    // 700 needs 1500.
    out.reserve(html.size() + content.size() - article.capturedLength(2));
    out += QStringView(html).left(article.capturedStart(2));
    out += content;
    out += QStringView(html).mid(article.capturedEnd(2));
    return out;
}

QCoro::Task<void> HTMLExporter::exportDocument(ExportRequest request) {
    // The request is copied into the job, which therefore does not refer to the coroutine's
    // parameter.
    auto exporting = runInBackground([request] {
        // The page is finished before the destination is checked, so an image error takes
        // precedence over a write error.
        const QByteArray page = inlinedPage(request.html(), request.context().sourceURL()).toUtf8();
        const QUrl &destination = request.destinationURL();
        if (!destination.isLocalFile())
            throw ExportError(ExportError::Kind::writeFailed);
        try {
            Platform::AtomicFileWriter::write(destination.toLocalFile(), page, Platform::AtomicFileWriter::Links::replaced);
        } catch (const Platform::FileWriteError &) {
            // Translated so that callers have just one error type to handle; the detail of the
            // file error is dropped.
            throw ExportError(ExportError::Kind::writeFailed);
        }
    });
    co_await std::move(exporting);
}
