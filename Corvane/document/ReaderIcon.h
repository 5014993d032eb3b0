#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The few line icons of the reader chrome, drawn in a square in one colour.
enum class ReaderIcon { document, sidebar, exportDocument, drive, magnifier };

void drawReaderIcon(QPainter &painter, ReaderIcon icon, const QRectF &square, const QColor &color);
