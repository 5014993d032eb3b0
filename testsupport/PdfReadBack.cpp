/*
 * Turns PDF bytes into words, page texts and images that a test can compare. The poppler tools
 * need a file, so those paths write the bytes to a scratch folder and read the tool's output
 * before it is removed, while the QtPdf path works from memory. Word positions come from one parse
 * of pdftotext's output, which the single-page lookup filters.
 */
#include "PdfReadBack.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace PdfTest {

QByteArray written(QPDF &pdf) {
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    // Copies the bytes, because the writer's buffer is released on return.
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

std::vector<Word> pdfWords(const QByteArray &pdf) {
    TestSupport::ScratchDir dir;
    const QString path = dir.write(QStringLiteral("in.pdf"), pdf);
    const TestSupport::ToolResult result =
        TestSupport::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // One pattern matches either a page's opening tag or a whole word, so a single pass in
    // document order can tell which page each word is on.
    static const QRegularExpression token(QStringLiteral(
        R"RE(<page |<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)RE"));
    std::vector<Word> words;
    // Starts below zero because each page tag adds one before its words come: the first page is 0.
    int page = -1;
    for (auto it = token.globalMatch(QString::fromUtf8(result.out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        // The ampersand is decoded last. Decoded first, "&amp;lt;" would become "&lt;" and then
        // "<" instead of the literal "&lt;".
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.push_back({page, text, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

std::vector<Word> pageWords(const QByteArray &pdf, int page) {
    std::vector<Word> words;
    // The argument counts from 1 and the words from 0, so page 1 picks the words marked 0.
    for (Word &word : pdfWords(pdf))
        if (word.page == page - 1)
            words.push_back(std::move(word));
    return words;
}

QStringList plainTexts(const QByteArray &pdf) {
    TestSupport::ScratchDir dir;
    const TestSupport::ToolResult text =
        TestSupport::runTool(QStringLiteral("pdftotext"), {dir.write(QStringLiteral("in.pdf"), pdf), QStringLiteral("-")});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    // pdftotext ends each page with a form feed, so two pages split into three parts, the last of
    // them empty. A blank page before it keeps its own entry.
    QStringList pages = QString::fromUtf8(text.out).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().isEmpty())
        pages.removeLast(); // after the last page's form feed
    return pages;
}

QStringList pageTexts(const std::vector<Word> &words, int pages) {
    QStringList texts(pages);
    // Words outside the requested pages are dropped, and a page without words stays an empty
    // string, so the list has one entry per page.
    for (const Word &w : words)
        if (w.page >= 0 && w.page < pages)
            texts[w.page] += (texts[w.page].isEmpty() ? QString() : QStringLiteral(" ")) + w.text;
    return texts;
}

QImage pageOverWhite(const QByteArray &pdf, int index) {
    QtPdf document(pdf);
    EXPECT_EQ(document.document.status(), QPdfDocument::Status::Ready);
    // The size in points is rounded to whole pixels, so 595.28 by 841.89 becomes 595 by 842.
    const QImage page = document.document.render(index, document.document.pagePointSize(index).toSize());
    QImage flat(page.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    // The temporary painter ends with this statement, before the image is returned.
    QPainter(&flat).drawImage(0, 0, page);
    return flat;
}

QList<QImage> pagesOverWhite(const QByteArray &pdf) {
    QList<QImage> images;
    const int pages = QtPdf(pdf).pages();
    for (int i = 0; i < pages; ++i)
        images.append(pageOverWhite(pdf, i));
    return images;
}

std::vector<QImage> popplerPages(const QByteArray &pdf, int dpi) {
    TestSupport::ScratchDir dir;
    const QString path = dir.write(QStringLiteral("render.pdf"), pdf);
    const auto result = TestSupport::runTool(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), path, dir.filePath(QStringLiteral("p"))});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    std::vector<QImage> images;
    // pdftoppm pads page numbers to equal width, so sorting by name gives page order.
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("p-*.png")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        images.push_back(QImage(dir.filePath(file)).convertToFormat(QImage::Format_RGB32));
    return images;
}

QRect inkBounds(const QImage &image, const QRect &area) {
    // A null area means the whole image. Any other is clipped to it, and one wholly outside gives
    // null bounds.
    const QRect scan = area.isNull() ? image.rect() : area & image.rect();
    QRect bounds;
    for (int y = scan.top(); y <= scan.bottom(); ++y)
        for (int x = scan.left(); x <= scan.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The buffer reads the member copy, so the caller's array may go away. It must be open before the
// document loads from it.
QtPdf::QtPdf(const QByteArray &bytes) : data(bytes), buffer(&data) {
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
}

} // namespace PdfTest
