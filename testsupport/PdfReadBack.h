#pragma once

// Reading PDFs back in tests: words with their positions (pdftotext -bbox), pages rendered
// over white (QtPdf, or poppler's pdftoppm at a resolution), the text a viewer extracts (QtPdf),
// and ink bounds of a rendered page.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPdfDocument>
#include <QRect>
#include <QRectF>
#include <QString>

#include <vector>

class QPDF;

namespace PdfTest {

// A qpdf document written to bytes.
QByteArray written(QPDF &pdf);

struct Word {
    int page = 0; // from 0
    QString text;
    QRectF box;   // points, from the page's top left
};
// Every word of every page, in reading order, by pdftotext -bbox.
std::vector<Word> pdfWords(const QByteArray &pdf);
// The words of one page (from 1).
std::vector<Word> pageWords(const QByteArray &pdf, int page);
// The plain text pdftotext gives for each page, in its reading order.
QStringList plainTexts(const QByteArray &pdf);
// The pages' texts: their words joined by blanks.
QStringList pageTexts(const std::vector<Word> &words, int pages);

// Pages rendered by QtPdf at 1 px per point over white (QtPdf renders a transparent page).
QImage pageOverWhite(const QByteArray &pdf, int index);
QList<QImage> pagesOverWhite(const QByteArray &pdf);
// Pages rendered by poppler's pdftoppm at `dpi`.
std::vector<QImage> popplerPages(const QByteArray &pdf, int dpi);
// The bounding box of every pixel that is not white, within `area` when given.
QRect inkBounds(const QImage &image, const QRect &area = QRect());

// A PDF opened with QtPdf; the buffer outlives the document (pdfium reads lazily).
struct QtPdf {
    explicit QtPdf(const QByteArray &bytes);
    int pages() const { return document.pageCount(); }
    QString text(int page) { return document.getAllText(page).text(); }
    QByteArray data;
    QBuffer buffer;
    QPdfDocument document;
};

} // namespace PdfTest
