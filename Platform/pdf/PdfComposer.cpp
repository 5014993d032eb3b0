/*
 * Builds a new document with one paper-sized page per input PDF. The first page of an input is
 * copied in as a form object, and a short content stream fills the ground, sets the clip, scales
 * and draws that form. When the pages are in place, equal streams are merged and the result is
 * written to memory. Failures inside qpdf leave compose as PdfCaptureError: invalidPdf while an
 * input is read, printFailed while the output is built or written.
 */
#include "pdf/PdfComposer.h"

#include "pdf/PdfCaptureError.h"
#include "pdf/PdfNumber.h"

#include <QCryptographicHash>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <map>
#include <memory>
#include <set>

namespace Platform {

namespace {

// Points every reference to a duplicate stream at the first stream with the same dictionary
// (without /Length) and raw data; the duplicates are then unreachable and not written.
void deduplicateStreams(QPDF &pdf) {
    // The first map finds the first stream with a given digest; the second leads from a
    // duplicate's object number and generation to that first stream.
    std::map<QByteArray, QPDFObjectHandle> byDigest;
    std::map<QPDFObjGen, QPDFObjectHandle> replacement;
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
        if (!object.isStream())
            continue;
        // Works on a copy, so the stream in the document keeps its /Length. That entry may be a
        // reference to a separate object, which would make equal streams look different.
        QPDFObjectHandle dict = object.getDict().shallowCopy();
        dict.removeKey("/Length");
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // References inside the dictionary appear as object numbers, so two streams that point at
        // separate but equal objects do not match. Merging is a single pass and does not try again
        // after replacing references.
        const std::string header = dict.unparse();
        hash.addData(QByteArrayView(header.data(), qsizetype(header.size())));
        // The zero byte marks where the dictionary text ends and the data begins.
        hash.addData(QByteArrayView("\0", 1));
        // Raw means still encoded: equal content that was compressed differently stays separate.
        const auto data = object.getRawStreamData();
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(data->getBuffer()), qsizetype(data->getSize())));
        auto [found, inserted] = byDigest.emplace(hash.result(), object);
        if (!inserted)
            replacement.emplace(object.getObjGen(), found->second);
    }
    if (replacement.empty())
        return;
    // Replace references in every dictionary and array, direct ones nested inside included.
    std::function<void(QPDFObjectHandle)> visit = [&](QPDFObjectHandle object) {
        if (object.isStream())
            object = object.getDict();
        if (object.isDictionary()) {
            for (const std::string &key : object.getKeys()) {
                QPDFObjectHandle value = object.getKey(key);
                // References are not followed. The loop below visits indirect objects one by one,
                // so following them here would repeat work and could run forever on a cycle such
                // as page and parent.
                if (value.isIndirect()) {
                    auto found = replacement.find(value.getObjGen());
                    if (found != replacement.end())
                        object.replaceKey(key, found->second);
                } else {
                    visit(value);
                }
            }
        } else if (object.isArray()) {
            const int n = object.getArrayNItems();
            for (int i = 0; i < n; ++i) {
                QPDFObjectHandle value = object.getArrayItem(i);
                if (value.isIndirect()) {
                    auto found = replacement.find(value.getObjGen());
                    if (found != replacement.end())
                        object.setArrayItem(i, found->second);
                } else {
                    visit(value);
                }
            }
        }
    };
    for (QPDFObjectHandle object : pdf.getAllObjects())
        visit(object);
    // The trailer is not one of the numbered objects and needs its own visit.
    visit(pdf.getTrailer());
}

} // namespace

QByteArray PdfComposer::compose(const QList<QByteArray> &pages, const QRectF &paperRect, const QRectF &contentRect,
                                const QColor &ground) {
    if (pages.isEmpty())
        throw PdfCaptureError(PdfCaptureError::Kind::invalidPdf, QStringLiteral("no pages to compose"));
    // The sources and their bytes stay alive until the document is written: copied streams are
    // read from them then.
    std::vector<QByteArray> bytes(pages.begin(), pages.end());
    // Declared after the bytes and therefore destroyed before them: processMemoryFile reads from
    // the given buffer and does not copy it.
    std::vector<std::unique_ptr<QPDF>> sources;
    QPDF out;
    out.emptyPDF();
    QPDFPageDocumentHelper document(out);
    const double cx = contentRect.x(), cy = contentRect.y(), cw = contentRect.width(), ch = contentRect.height();
    // The operators "re W n" make the rectangle a clip without painting it.
    const std::string clip = pdfNumber(cx) + " " + pdfNumber(cy) + " " + pdfNumber(cw) + " " +
                             pdfNumber(ch) + " re W n\n";
    // Alpha only decides whether there is a ground; the colour itself is painted opaque. The q and
    // Q around it keep the fill colour from reaching the form.
    const std::string fill = ground.isValid() && ground.alpha() > 0
                                 ? "q\n" + pdfNumber(ground.redF()) + " " + pdfNumber(ground.greenF()) + " " +
                                       pdfNumber(ground.blueF()) + " rg\n" + pdfNumber(paperRect.x()) + " " +
                                       pdfNumber(paperRect.y()) + " " + pdfNumber(paperRect.width()) + " " +
                                       pdfNumber(paperRect.height()) + " re f\nQ\n"
                                 : std::string();

    for (size_t i = 0; i < bytes.size(); ++i) {
        QPDFObjectHandle form;
        QPDFObjectHandle::Rectangle box;
        // Whatever goes wrong with an input in this block is reported with its page number,
        // counted from 1.
        try {
            if (bytes[i].isEmpty())
                throw std::runtime_error("empty page data");
            auto source = std::make_unique<QPDF>();
            source->setSuppressWarnings(true);
            source->processMemoryFile("slice", bytes[i].constData(), size_t(bytes[i].size()));
            auto sourcePages = QPDFPageDocumentHelper(*source).getAllPages();
            if (sourcePages.empty())
                throw std::runtime_error("no pages");
            QPDFPageObjectHelper first = sourcePages.front();
            QPDFObjectHandle mediaBox = first.getAttribute("/MediaBox", false);
            if (!mediaBox.isRectangle())
                throw std::runtime_error("no media box");
            box = mediaBox.getArrayAsRectangle();
            // Written as a negated test so that a NaN size is refused too. The scale below divides
            // by both sizes.
            if (!(box.urx - box.llx > 0) || !(box.ury - box.lly > 0))
                throw std::runtime_error("an empty media box");
            form = out.copyForeignObject(first.getFormXObjectForPage());
            sources.push_back(std::move(source));
        } catch (const std::exception &error) {
            throw PdfCaptureError(PdfCaptureError::Kind::invalidPdf,
                                  QStringLiteral("page %1: %2").arg(i + 1).arg(QString::fromUtf8(error.what())));
        }
        try {
            const double bx0 = box.llx, by0 = box.lly;
            const double bw = box.urx - box.llx, bh = box.ury - box.lly;
            // The smaller ratio keeps the proportions and fits both ways. With content 500 × 700
            // at (50, 50) and a 1000 × 1000 box at the origin, s is 0.5, tx is 50 and ty is 50 +
            // 700 - 500 = 250, so the form covers y 250 to 750 and touches the top.
            const double s = std::min(cw / bw, ch / bh);
            // Top left of the content rectangle; the box origin is subtracted so any box works.
            const double tx = cx - s * bx0;
            const double ty = cy + ch - bh * s - s * by0;
            // The clip comes before cm because its numbers are in paper coordinates; after cm they
            // would be scaled as well.
            const std::string content = fill + "q\n" + clip + pdfNumber(s) + " 0 0 " + pdfNumber(s) + " " +
                                        pdfNumber(tx) + " " + pdfNumber(ty) + " cm\n/S0 Do\nQ\n";
            QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
            xobjects.replaceKey("/S0", form);
            QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
            resources.replaceKey("/XObject", xobjects);
            QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
            page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
            page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                             paperRect.x(), paperRect.y(), paperRect.x() + paperRect.width(),
                                             paperRect.y() + paperRect.height())));
            page.replaceKey("/Resources", resources);
            page.replaceKey("/Contents", QPDFObjectHandle::newStream(&out, content));
            // The false appends the page at the end, which keeps the order of the input.
            document.addPage(QPDFPageObjectHelper(out.makeIndirectObject(page)), false);
        } catch (const std::exception &error) {
            throw PdfCaptureError(PdfCaptureError::Kind::printFailed, QString::fromUtf8(error.what()));
        }
    }

    QByteArray result;
    try {
        // Has to run before the writer, which follows references from the trailer to decide what
        // goes into the file.
        deduplicateStreams(out);
        QPDFWriter writer(out);
        writer.setOutputMemory();
        // Streams that are already encoded are passed on without being decoded; the next setting
        // lets plain ones, such as the short page contents, be compressed.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(true);
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
        const auto buffer = writer.getBufferSharedPointer();
        result = QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception &error) {
        throw PdfCaptureError(PdfCaptureError::Kind::printFailed, QString::fromUtf8(error.what()));
    }
    if (!result.startsWith("%PDF-"))
        throw PdfCaptureError(PdfCaptureError::Kind::invalidPdf, QStringLiteral("the document does not start with %PDF-"));
    return result;
}

} // namespace Platform
