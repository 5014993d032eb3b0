#pragma once

#include <QList>

// Where a page may end inside a block that is taller than the rest of the page, in CSS pixels
// from the document's top: the tops of nested blocks (list items, paragraphs, table cells, nested
// blocks), then the tops of text lines and images. None lies inside a line of text or an image.
struct PDFInnerBreakpoints {
    QList<double> blocks;
    QList<double> lines;
};
