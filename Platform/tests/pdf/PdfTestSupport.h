#pragma once

// Shared helpers of the PDF capture tests: fixture pages in a real off-screen view, word boxes
// on screen and in printed PDFs, rendering and text extraction with outside tools and QtPdf.

#include "PdfOffscreenView.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace PdfTest {

// A qpdf document written to bytes.
inline QByteArray written(QPDF &pdf) {
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

inline QString fixture(const QString &name) {
    QFile file(QStringLiteral(CORVANE_TEST_DATA_DIR "/pdf/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Loads a page into the view through the page scheme and waits for its load to finish.
inline bool load(Platform::PdfOffscreenView &view, const QString &html,
                 const std::optional<QString> &folder = std::nullopt) {
    QSignalSpy spy(&view, &Platform::PdfOffscreenView::loadFinished);
    view.loadPage(html, folder);
    if (!TestSupport::waitUntil([&] { return spy.count() > 0; }))
        return false;
    return spy.first().first().toBool();
}

inline QJsonValue evalJson(Platform::PdfOffscreenView &view, const QString &script) {
    const QVariant value = TestSupport::await(view.evaluate(script));
    return QJsonDocument::fromJson(("[" + value.toString() + "]").toUtf8()).array().at(0);
}

struct Size {
    double width = 0, height = 0;
};
inline Size measure(Platform::PdfOffscreenView &view) {
    const QJsonObject o = evalJson(view, QStringLiteral("JSON.stringify({width:document.documentElement.scrollWidth,"
                                                        "height:document.documentElement.scrollHeight})"))
                              .toObject();
    return {std::max(double(view.viewWidth()), o["width"].toDouble()), o["height"].toDouble()};
}

struct Word {
    QString text;
    QRectF box; // points, from the page's top left
};

// Every word of the page's text with its screen box × 0.75 (points of a print at 96 px/in).
inline std::vector<Word> screenWords(Platform::PdfOffscreenView &view) {
    const QJsonArray list = evalJson(view, QStringLiteral(R"JS(
(function () {
  var out = [];
  var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (var node = walker.nextNode(); node; node = walker.nextNode()) {
    var re = /\S+/g, m;
    while ((m = re.exec(node.data))) {
      var range = document.createRange();
      range.setStart(node, m.index);
      range.setEnd(node, m.index + m[0].length);
      var r = range.getBoundingClientRect();
      if (r.width > 0)
        out.push([m[0], r.left + scrollX, r.top + scrollY, r.right + scrollX, r.bottom + scrollY]);
    }
  }
  return JSON.stringify(out);
})()
)JS")).toArray();
    std::vector<Word> words;
    for (const QJsonValue &v : list) {
        const QJsonArray a = v.toArray();
        words.push_back({a[0].toString(), QRectF(QPointF(a[1].toDouble() * 0.75, a[2].toDouble() * 0.75),
                                                 QPointF(a[3].toDouble() * 0.75, a[4].toDouble() * 0.75))});
    }
    return words;
}

inline QString writeTemp(const TestSupport::ScratchDir &dir, const QString &name, const QByteArray &bytes) {
    return dir.write(name, bytes);
}

// Words of page `page` (1-based) of a PDF with their boxes, by pdftotext -bbox.
inline std::vector<Word> pdfWords(const QByteArray &pdf, int page = 1) {
    TestSupport::ScratchDir dir;
    const QString path = dir.write(QStringLiteral("words.pdf"), pdf);
    const auto result = TestSupport::runTool(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
         QString::number(page), path, QStringLiteral("-")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re"));
    std::vector<Word> words;
    auto it = word.globalMatch(QString::fromUtf8(result.out));
    while (it.hasNext()) {
        const auto m = it.next();
        QString text = m.captured(5);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.push_back({text, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                      QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// A PDF opened with QtPdf; the buffer outlives the document (pdfium reads lazily).
struct QtPdf {
    explicit QtPdf(const QByteArray &bytes) : data(bytes), buffer(&data) {
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
    int pages() const { return document.pageCount(); }
    QString text(int page) { return document.getAllText(page).text(); }
    QByteArray data;
    QBuffer buffer;
    QPdfDocument document;
};

// Pages rendered by pdftoppm at `dpi`, as images (1-based pages).
inline std::vector<QImage> renderPages(const QByteArray &pdf, int dpi) {
    TestSupport::ScratchDir dir;
    const QString path = dir.write(QStringLiteral("render.pdf"), pdf);
    const auto result = TestSupport::runTool(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), path, dir.filePath(QStringLiteral("p"))});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    std::vector<QImage> images;
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("p-*.png")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        images.push_back(QImage(dir.filePath(file)).convertToFormat(QImage::Format_RGB32));
    return images;
}

} // namespace PdfTest
