/*
 * Builds tiny PDF documents in memory and reads page counts and media boxes back from PDF bytes.
 * onePage formats a box and a fill, rawPage turns such texts into a page, and write serialises the
 * finished document. The two readers parse their bytes afresh, so calls share nothing.
 */
#include "PdfFixtures.h"

// Stands before the qpdf headers because they read it while being included.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace PdfFixtures {

namespace {
QByteArray write(QPDF &pdf) {
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    // The buffer exists once write() has run; QByteArray copies its bytes, so the result outlives
    // the writer.
    const auto buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}
// Fixed notation, since PDF numbers allow no exponent: 595.28 becomes 595.2800.
std::string number(double v) { return QString::number(v, 'f', 4).toStdString(); }
} // namespace

QByteArray rawPage(const QString &mediaBox, const QString &content) {
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle page =
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox " + mediaBox.toStdString() + " /Resources << >> >>");
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content.toStdString()));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    return write(pdf);
}

QByteArray onePage(const QRectF &box, const QString &rgb) {
    // PDF's y axis points up, so top() serves as the lower edge and bottom() as the upper.
    const QString boxText = QString::fromStdString("[" + number(box.left()) + " " + number(box.top()) + " " +
                                                   number(box.right()) + " " + number(box.bottom()) + "]");
    const QString content = rgb + QString::fromStdString(" rg " + number(box.left()) + " " + number(box.top()) + " " +
                                                         number(box.width()) + " " + number(box.height()) + " re f\n");
    return rawPage(boxText, content);
}

QByteArray noPages() {
    QPDF pdf;
    pdf.emptyPDF();
    return write(pdf);
}

int pageCount(const QByteArray &bytes) {
    QPDF pdf;
    // qpdf reads the bytes in place, so they must outlive pdf.
    pdf.processMemoryFile("pdf", bytes.constData(), size_t(bytes.size()));
    return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
}

QList<QList<double>> mediaBoxes(const QByteArray &bytes) {
    QPDF pdf;
    pdf.processMemoryFile("pdf", bytes.constData(), size_t(bytes.size()));
    QList<QList<double>> boxes;
    for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        // Finds a box inherited from the page tree too.
        QPDFObjectHandle box = page.getAttribute("/MediaBox", false);
        QList<double> values;
        for (int i = 0; i < box.getArrayNItems(); ++i)
            values.append(box.getArrayItem(i).getNumericValue());
        boxes.append(values);
    }
    return boxes;
}

} // namespace PdfFixtures
