#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

// Small PDFs made with qpdf for composition tests, and their reading back.
namespace PdfFixtures {

// One page with the given media box whose whole box is filled with the colour (r g b in 0…1).
QByteArray onePage(const QRectF &box, const QString &rgb = QStringLiteral("0 0 1"));
// One page with a media box and content stream as written (for malformed boxes and overflowing drawing).
QByteArray rawPage(const QString &mediaBox, const QString &content);
// A document with no page at all.
QByteArray noPages();

int pageCount(const QByteArray &pdf);
// [x0, y0, x1, y1] of every page's media box.
QList<QList<double>> mediaBoxes(const QByteArray &pdf);

} // namespace PdfFixtures
