#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;
class QWidget;

// The label both preview button styles draw: an optional symbol, then the text, centred.
class PDFButtonLabel {
public:
    static QFont font();
    static QSize size(const QString &text, const QString &symbol);
    static void paint(QPainter &painter, const QRectF &rect, const QString &text, const QString &symbol,
                      const QColor &colour);
};
