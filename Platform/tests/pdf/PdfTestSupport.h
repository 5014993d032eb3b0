#pragma once

// Helpers of the PDF capture tests: fixture pages in a real off-screen view and their word boxes
// on screen; reading printed PDFs back comes from the shared test support.

#include "PdfReadBack.h"
#include "TestSupport.h"
#include "pdf/PdfOffscreenView.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <memory>


namespace PdfTest {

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
        words.push_back({0, a[0].toString(), QRectF(QPointF(a[1].toDouble() * 0.75, a[2].toDouble() * 0.75),
                                                 QPointF(a[3].toDouble() * 0.75, a[4].toDouble() * 0.75))});
    }
    return words;
}

} // namespace PdfTest
