/*
 * Parses each printed strip once, then builds a fresh one-page PDF per request. A call to cut()
 * picks the strips that overlap the range, asks each one's index for the operations inside it, and
 * copies across the resources that text names. One strip becomes the page content itself; several
 * become clipped forms. Document positions are CSS px measured downward, PDF positions are points
 * measured upward, so much of the work is conversion between the two.
 */
#include "pdf/PdfSliceCutter.h"

#include "pdf/PdfCaptureError.h"
#include "pdf/PdfContentIndex.h"
#include "pdf/PdfNumber.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <set>

namespace Platform {

namespace {

constexpr double kPointsPerPixel = 0.75;
// A slice may reach this far below the measured height (the print leaves 72 pt below it), so
// the exporter's last slice of at least 1 px always fits.
constexpr double kBottomReach = 96;

// Resource groups that are filtered entry by entry. The constructor makes their entries indirect
// and cut() copies those entries, so both must walk the same list.
const char *const kResourceCategories[] = {"/Font",    "/XObject", "/ExtGState", "/ColorSpace",
                                           "/Pattern", "/Shading", "/Properties"};

// The names a content text mentions (font, XObject, ExtGState … keys); more is harmless.
std::set<std::string> namesIn(const std::string &content) {
    std::set<std::string> names;
    const size_t n = content.size();
    // A plain scan, not a tokeniser: a slash inside a string such as (a/b) yields the stray name
    // /b, which at worst keeps an unused resource.
    for (size_t i = 0; i < n; ++i) {
        if (content[i] != '/')
            continue;
        size_t j = i + 1;
        while (j < n) {
            const char c = content[j];
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0' || c == '/' || c == '[' ||
                c == ']' || c == '<' || c == '>' || c == '(' || c == ')' || c == '{' || c == '}' || c == '%')
                break;
            ++j;
        }
        // The slash stays on, since qpdf's dictionary keys carry it: "/F1 12 Tf" yields /F1.
        names.insert(content.substr(i, j - i));
        // Steps back so that the loop's increment lands on the delimiter, which may itself open
        // the next name, as in /A/B.
        i = j - 1;
    }
    return names;
}

} // namespace

struct PdfSliceCutter::Impl {
    // Declaration order matters: members are destroyed last to first, so the QPDF goes before the
    // bytes it reads from.
    struct Strip {
        double top = 0, bottom = 0; // CSS px of the document
        double pageHeight = 0;      // printed MediaBox height, pt
        QByteArray bytes;           // kept alive: qpdf reads the buffer lazily
        std::unique_ptr<QPDF> pdf;
        mutable QPDFObjectHandle resources;
        std::unique_ptr<PdfContentIndex> index;
    };
    double captureWidth = 0;
    double contentHeight = 0;
    std::vector<Strip> strips;
};

PdfSliceCutter::PdfSliceCutter(const PdfTallPage &page) : d(std::make_unique<Impl>()) {
    if (page.strips.empty() || !std::isfinite(page.captureWidth) || !std::isfinite(page.contentHeight) ||
        page.captureWidth <= 0 || page.contentHeight <= 0)
        throw PdfCaptureError(PdfCaptureError::Kind::invalidRange, QStringLiteral("the tall page has no size"));
    d->captureWidth = page.captureWidth;
    d->contentHeight = page.contentHeight;
    for (const PdfTallPageStrip &source : page.strips) {
        if (source.pdf.isEmpty())
            throw PdfCaptureError(PdfCaptureError::Kind::invalidPdf, QStringLiteral("a strip is empty"));
        // Written as a negation so that a NaN bound is refused as well.
        if (!(source.bottom > source.top))
            throw PdfCaptureError(PdfCaptureError::Kind::invalidRange, QStringLiteral("a strip is empty"));
        Impl::Strip strip;
        strip.top = source.top;
        strip.bottom = source.bottom;
        strip.bytes = source.pdf;
        try {
            strip.pdf = std::make_unique<QPDF>();
            strip.pdf->setSuppressWarnings(true);
            // The QPDF keeps a pointer into the byte array. Moving the strip into the vector later
            // hands over the same heap buffer, so the pointer stays good.
            strip.pdf->processMemoryFile("tall page", strip.bytes.constData(), size_t(strip.bytes.size()));
            auto pages = QPDFPageDocumentHelper(*strip.pdf).getAllPages();
            if (pages.empty())
                throw PdfCaptureError(PdfCaptureError::Kind::invalidPdf, QStringLiteral("the tall page has no pages"));
            QPDFPageObjectHelper first = pages.front();
            const auto box = first.getMediaBox().getArrayAsRectangle();
            strip.pageHeight = box.ury - box.lly;
            if (!(strip.pageHeight > 0) || !(box.urx - box.llx > 0))
                throw PdfCaptureError(PdfCaptureError::Kind::invalidPdf, QStringLiteral("the tall page has no size"));
            // cut() derives page positions from the height alone, which holds only for a box that
            // starts at 0, 0.
            if (std::abs(box.lly) > 1e-6 || std::abs(box.llx) > 1e-6)
                throw PdfCaptureError(PdfCaptureError::Kind::invalidPdf,
                                      QStringLiteral("the tall page's box does not start at the origin"));
            // /Resources may be inherited from a parent node of the page tree, which this lookup
            // covers. A page with none gets an empty dictionary, so cut() needs no check.
            strip.resources = first.getAttribute("/Resources", false);
            if (!strip.resources.isDictionary())
                strip.resources = QPDFObjectHandle::newDictionary();
            // copyForeignObject takes indirect objects only.
            for (const char *category : kResourceCategories) {
                QPDFObjectHandle dict = strip.resources.getKey(category);
                if (!dict.isDictionary())
                    continue;
                for (const std::string &key : dict.getKeys()) {
                    QPDFObjectHandle value = dict.getKey(key);
                    if (!value.isIndirect())
                        dict.replaceKey(key, strip.pdf->makeIndirectObject(value));
                }
            }
            strip.index = std::make_unique<PdfContentIndex>(first.getObjectHandle());
        } catch (const PdfCaptureError &) {
            throw;
        } catch (const std::exception &error) {
            throw PdfCaptureError(PdfCaptureError::Kind::invalidPdf, QString::fromUtf8(error.what()));
        }
        d->strips.push_back(std::move(strip));
    }
}

PdfSliceCutter::~PdfSliceCutter() = default;

double PdfSliceCutter::captureWidth() const { return d->captureWidth; }
double PdfSliceCutter::contentHeight() const { return d->contentHeight; }

QByteArray PdfSliceCutter::cut(double top, double bottom, bool cull) const {
    // Checked before the try block, so a bad range is reported as invalidRange and not turned into
    // printFailed. On a 1000 px page a bottom of 1096 passes and 1097 does not.
    if (!std::isfinite(top) || !std::isfinite(bottom) || top < 0 || !(bottom > top) ||
        bottom > d->contentHeight + kBottomReach)
        throw PdfCaptureError(PdfCaptureError::Kind::invalidRange,
                              QStringLiteral("slice [%1, %2) of a %3 px page").arg(top).arg(bottom).arg(d->contentHeight));
    const double width = d->captureWidth * kPointsPerPixel;
    const double height = (bottom - top) * kPointsPerPixel;

    // The strips the slice draws from, with the part of the slice each covers.
    struct Part {
        const Impl::Strip *strip;
        double from, to; // CSS px of the document
    };
    std::vector<Part> parts;
    // Strips are taken to run downward in list order: the last one has to be the lowest, because
    // it alone may serve a range beyond its own bottom.
    for (size_t i = 0; i < d->strips.size(); ++i) {
        const Impl::Strip &strip = d->strips[i];
        const bool last = i + 1 == d->strips.size();
        const double from = std::max(top, strip.top);
        // Lets a slice run into the space under the content: with a last strip ending at 1000,
        // [990, 1020) gives a part that ends at 1020.
        const double to = last ? bottom : std::min(bottom, strip.bottom);
        if (to > from)
            parts.push_back(Part{&strip, from, to});
    }

    try {
        QPDF out;
        out.emptyPDF();
        // Content text of one part in slice coordinates, with the resources it names.
        auto partContent = [&](const Part &part, QPDFObjectHandle &resources) {
            const Impl::Strip &strip = *part.strip;
            // Document y → strip page y: pageHeight − (y − strip.top)·0.75.
            const double ylo = strip.pageHeight - (part.to - strip.top) * kPointsPerPixel;
            // The larger y belongs to the upper edge. For a strip starting at 0 with page height
            // 822 and the slice [100, 300), ylo is 597 and yhi is 747.
            const double yhi = strip.pageHeight - (part.from - strip.top) * kPointsPerPixel;
            // Brings the slice's bottom to y 0: in that example 225 − 822 = −597, so 597 lands on
            // 0 and 747 on 150, the slice's height. It uses the slice's bottom, not the part's, so
            // that parts of several strips share one coordinate system.
            const double shift = (bottom - strip.top) * kPointsPerPixel - strip.pageHeight;
            std::string content = "1 0 0 1 0 " + pdfNumber(shift) + " cm\n";
            content += cull ? strip.index->culled(ylo, yhi) : strip.index->content();
            const std::set<std::string> names = cull ? namesIn(content) : std::set<std::string>();
            resources = QPDFObjectHandle::newDictionary();
            // Keys outside the groups are handled by kind: indirect values are copied into the new
            // file, direct scalars reused, /ProcSet shallow-copied, and other direct dictionaries
            // or arrays left out.
            for (const std::string &key : strip.resources.getKeys()) {
                QPDFObjectHandle value = strip.resources.getKey(key);
                const bool category = std::find_if(std::begin(kResourceCategories), std::end(kResourceCategories),
                                                   [&](const char *c) { return key == c; }) !=
                                      std::end(kResourceCategories);
                if (category && value.isDictionary()) {
                    QPDFObjectHandle kept = QPDFObjectHandle::newDictionary();
                    // The strip must outlive the write below, as stream data of a copied object
                    // may not be read until then.
                    for (const std::string &name : value.getKeys())
                        if (!cull || names.count(name))
                            kept.replaceKey(name, out.copyForeignObject(value.getKey(name)));
                    if (!kept.getKeys().empty())
                        resources.replaceKey(key, kept);
                } else if (value.isIndirect()) {
                    resources.replaceKey(key, out.copyForeignObject(value));
                } else if (!value.isDictionary() && !value.isArray()) {
                    resources.replaceKey(key, value);
                } else if (key == "/ProcSet") {
                    resources.replaceKey(key, value.shallowCopy());
                }
            }
            return content;
        };

        std::string content;
        QPDFObjectHandle resources;
        // One part needs no clip of its own: the page box already cuts off what reaches beyond the
        // slice.
        if (parts.size() == 1) {
            content = partContent(parts.front(), resources);
        } else {
            // Each strip's part becomes a form clipped to its band, with its own resources.
            resources = QPDFObjectHandle::newDictionary();
            QPDFObjectHandle forms = QPDFObjectHandle::newDictionary();
            // Drawing a form saves and restores the graphics state, so one part's shift does not
            // reach the next.
            for (size_t i = 0; i < parts.size(); ++i) {
                QPDFObjectHandle partResources;
                const std::string partText = partContent(parts[i], partResources);
                QPDFObjectHandle form = QPDFObjectHandle::newStream(&out, partText);
                QPDFObjectHandle dict = form.getDict();
                dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
                dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
                // The band in slice coordinates, which keeps a strip from painting over its
                // neighbour. For [900, 1100) across strips meeting at 1000, the upper part gets y
                // 75 to 150 and the lower 0 to 75.
                dict.replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                             0, (bottom - parts[i].to) * kPointsPerPixel, width,
                                             (bottom - parts[i].from) * kPointsPerPixel)));
                // The same font or image name can mean different objects in two strips; a
                // dictionary per form keeps them apart.
                dict.replaceKey("/Resources", partResources);
                const std::string name = "/Strip" + std::to_string(i);
                forms.replaceKey(name, form);
                content += name + " Do\n";
            }
            resources.replaceKey("/XObject", forms);
        }

        QPDFObjectHandle pageDict = QPDFObjectHandle::newDictionary();
        pageDict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        pageDict.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, width, height)));
        pageDict.replaceKey("/Resources", resources);
        pageDict.replaceKey("/Contents", QPDFObjectHandle::newStream(&out, content));
        QPDFPageDocumentHelper(out).addPage(QPDFPageObjectHelper(out.makeIndirectObject(pageDict)), false);

        QPDFWriter writer(out);
        writer.setOutputMemory();
        // Streams copied from the print keep their existing encoding; the next setting compresses
        // the newly built content, which starts out plain.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(true);
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.write();
        const auto buffer = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception &error) {
        throw PdfCaptureError(PdfCaptureError::Kind::printFailed, QString::fromUtf8(error.what()));
    }
}

} // namespace Platform
