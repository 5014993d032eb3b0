#pragma once

// Shared by the benchmarks: median timing and cmark-gfm's own parse and HTML render, the peer
// the core's pipeline is measured against.
#include "MarkdownDocument.h"

#include <QElapsedTimer>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace Bench {

inline constexpr int kCmarkOptions = CMARK_OPT_SMART | CMARK_OPT_SOURCEPOS;

// cmark-gfm's own parser with the same extensions and options as the pipeline's parse.
struct CmarkParse {
    explicit CmarkParse(const QByteArray &utf8) {
        MarkdownDocument::registerExtensions();
        parser = cmark_parser_new(kCmarkOptions);
        for (const char *name : {"table", "strikethrough", "tasklist"})
            cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
        cmark_parser_feed(parser, utf8.constData(), static_cast<size_t>(utf8.size()));
        document = cmark_parser_finish(parser);
    }
    ~CmarkParse() {
        cmark_node_free(document);
        cmark_parser_free(parser);
    }
    CmarkParse(const CmarkParse &) = delete;
    CmarkParse &operator=(const CmarkParse &) = delete;
    size_t renderedLength() const {
        char *html = cmark_render_html(document, kCmarkOptions | CMARK_OPT_UNSAFE, cmark_parser_get_syntax_extensions(parser));
        const size_t length = strlen(html);
        free(html);
        return length;
    }
    cmark_parser *parser;
    cmark_node *document;
};

// cmark-gfm alone: parse and its HTML renderer.
inline size_t cmarkParseAndRender(const QByteArray &utf8) { return CmarkParse(utf8).renderedLength(); }

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double medianMs(int runs, const std::function<void()> &work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(std::move(times));
}

} // namespace Bench
