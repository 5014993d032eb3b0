/*
 * Converts rendered HTML and packs it into a Word archive on the main thread, then hands just the
 * file write to a background thread. The archive is complete before the destination is looked at,
 * so a conversion error is reported ahead of an unusable target.
 */
#include "export/DOCXExporter.h"

#include "export/DOCXExportError.h"
#include "export/WordDocumentBuilder.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/BackgroundWork.h"
#include "foundation/FileWriteError.h"
#include "richtext/HtmlAttributedImport.h"

#include <QCoreApplication>
#include <QStringEncoder>
#include <QThread>

DOCXExporter::DOCXExporter()
    : m_format(QStringLiteral("kesto.export.docx"), QStringLiteral("Word Document"), QStringLiteral("docx"),
               QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")) {}

DOCXPackage DOCXExporter::makePackage(const QString &html, const QString &title) {
    // QString::toUtf8 would silently replace lone surrogates.
    QStringEncoder encoder(QStringEncoder::Utf8);
    // encode() returns a lazy proxy; naming QByteArray as the type runs the conversion, and
    // hasError() means something only after that.
    const QByteArray utf8 = encoder.encode(html);
    if (encoder.hasError() || utf8.size() > kMaxHTMLBytes)
        throw DOCXExportError(DOCXExportError::Kind::documentTooLarge);
    WordDocumentBuilder builder;
    // A statement of its own, because two builder calls among the constructor's arguments could
    // run in either order.
    QString documentXML = builder.documentXML(Platform::HtmlAttributedImport::import(html));
    return DOCXPackage(title, std::move(documentXML), builder.relationships());
}

QCoro::Task<void> DOCXExporter::exportDocument(ExportRequest request) {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    const QByteArray archive = makePackage(request.html(), request.context().title()).archiveData();
    const QUrl destination = request.destinationURL();
    if (!destination.isLocalFile())
        throw Platform::FileWriteError(destination.toString(), QStringLiteral("Only local files can be written."));
    // The job owns copies of the path and the archive, so it relies on no local of this coroutine.
    auto writing = runInBackground([path = destination.toLocalFile(), archive] {
        Platform::AtomicFileWriter::write(path, archive, Platform::AtomicFileWriter::Links::replaced);
    });
    co_await std::move(writing);
}
