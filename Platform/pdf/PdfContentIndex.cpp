/*
 * Works out which part of a page's content stream is needed to draw a horizontal band. The
 * constructor tokenizes the stream once, and Parser follows the graphics state and turns the
 * operations into a tree of nodes with vertical extents, one group per q and Q pair. culled then
 * walks that tree and copies the source bytes of what meets the band, replaying skipped state
 * changes just before the next node that is kept. Content the parser cannot follow clears
 * m_understood, and culled then returns the whole stream unchanged.
 */
#include "pdf/PdfContentIndex.h"

#include "pdf/PdfFontMetrics.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace Platform {

namespace {

constexpr double kInf = PdfContentIndex::kUnbounded;
// Children lists longer than this get a bucket index, so a band visits only what lies near it.
constexpr size_t kIndexedChildren = 64;
constexpr double kBucketHeight = 96; // points
// Children spanning more buckets than this are simply visited for every band.
constexpr double kMaxBucketsPerChild = 48;
// State checkpoints: every this many state operations, the last one of each slot so far.
constexpr size_t kCheckpointEvery = 32;

// An affine matrix as in PDF's six-number form; the default is the identity.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // this × m (apply this first, then m), PDF's row-vector convention.
    Matrix then(const Matrix &m) const {
        // Order matters. Scaling by 2 and then moving up by 10 takes y = 5 to 20; the other way
        // round it gives 30.
        return {a * m.a + b * m.c,       a * m.b + b * m.d,       c * m.a + d * m.c,
                c * m.b + d * m.d,       e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f};
    }
    // Bands are horizontal, so only the y coordinate of a transformed point is worked out.
    double y(double x, double yy) const { return b * x + d * yy + f; }
    // The length of the longer transformed unit axis, used to turn a line width into page units.
    double scale() const { return std::sqrt(std::max({a * a + b * b, c * c + d * d, 0.0})); }
};

// A vertical range that starts inverted, with lo above hi, which stands for empty. The first point
// added sets both ends, and adding an empty range changes nothing.
struct Extent {
    double lo = kInf, hi = -kInf;
    void add(double y) {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    void add(const Extent &o) {
        lo = std::min(lo, o.lo);
        hi = std::max(hi, o.hi);
    }
    void unbound() {
        lo = -kInf;
        hi = kInf;
    }
    bool empty() const { return lo > hi; }
};

// Renderers (Splash, pdfium) snap a glyph's baseline to the device pixel grid, which moves its
// ink up to half a pixel off its outline box: half a point at 72 dpi, less at any finer
// resolution. Glyph boxes are widened by that much.
constexpr double kGlyphInkMargin = 0.5; // points of default user space

// Slots of the graphics state that a later operation of the same slot overwrites completely.
enum Slot : int {
    slotFillSpace, // rg g k cs: colour space and colour
    // Has a slot of its own because scn needs the cs before it: a replay has to emit both, in that
    // order.
    slotFillComponents, // sc scn: colour in the current space
    slotStrokeSpace,
    slotStrokeComponents,
    slotLineWidth,
    slotLineCap,
    slotLineJoin,
    slotMiterLimit,
    slotDash,
    slotIntent,
    slotFlatness,
    slotFont,
    slotCharSpacing,
    slotWordSpacing,
    slotHorizontalScaling,
    slotLeading,
    slotRise,
    slotRenderMode,
    // Must stay last, since extGStateSlot numbers the names upward from here.
    slotFirstExtGState // one slot per distinct ExtGState name from here
};

// Text that does not parse, or is out of range, counts as 0.
double number(const std::string &text) {
    double value = 0;
    const char *begin = text.data();
    const char *end = begin + text.size();
    // from_chars does not accept a leading plus sign, which PDF numbers may have.
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc())
        return 0;
    return value;
}

} // namespace

// One state operation in a group's list. The list is in stream order and pos never decreases along
// it, which the binary search in emitPending relies on. An operation inside a text object carries
// the position of that text node.
struct PdfContentIndex::StateRef {
    uint32_t pos;  // position of the child that holds it in its group
    int32_t slot;
    uint32_t op;
};

// A draw, text or group node is emitted when its extent meets the band. A sticky node, such as a
// cm or a clip, affects what follows and is kept wherever its group is. A state node only holds a
// place among the children; its operation is replayed from the group's state list.
struct PdfContentIndex::Node {
    enum Kind : uint8_t { draw, sticky, text, group, state };
    Kind kind = draw;
    uint32_t opBegin = 0, opEnd = 0; // operations [begin, end); groups: their open and close operation
    // Empty until something is drawn, so a node that shows nothing meets no band.
    double lo = kInf, hi = -kInf;
    int32_t groupIndex = -1;
};

// The contents of one q and Q pair, or of the page. children holds indexes into m_nodes, whereas
// buckets and always hold positions within children, so sorting positions restores stream order.
struct PdfContentIndex::Group {
    bool hasOps = false; // false for the page itself
    uint32_t openOp = 0, closeOp = 0;
    std::vector<uint32_t> children;
    std::vector<StateRef> states;
    // Entry n holds, per slot, the index of the last state among the first n × 32, or -1.
    std::vector<std::vector<int32_t>> checkpoints;
    double bucketBase = 0;
    std::vector<std::vector<uint32_t>> buckets;
    std::vector<uint32_t> always;
};

// Runs once over the content and fills the index it refers to. It tracks just the graphics state
// that bears on vertical extents; other state operations are recorded without being interpreted.
struct PdfContentIndex::Parser {
    PdfContentIndex &index;
    QPDFObjectHandle resources;

    struct GraphicsState {
        Matrix ctm;
        double lineWidth = 1, miterLimit = 10;
        int lineJoin = 0;
        const PdfFontMetrics *font = nullptr;
        bool fontKnown = false;
        double fontSize = 0, rise = 0, leading = 0;
        int renderMode = 0;
    };
    // Has one entry more than there are open q operators, so gs() has something to return.
    std::vector<GraphicsState> stack{GraphicsState()};
    std::vector<char> nesting;      // 'q' and 'm' (marked content), innermost last
    std::vector<uint32_t> groups{0}; // open groups, innermost last
    // Graphics states keep pointers to these values. A std::map does not move its elements when
    // others are added, which keeps those pointers valid.
    std::map<std::string, PdfFontMetrics> fonts;
    std::map<std::string, int> extGStateSlots;

    bool inText = false;
    uint32_t textNode = 0;
    int textMarked = 0;
    // Text matrix and text line matrix: Td and T* move from the start of the line, not from where
    // the last text began.
    Matrix tm, tlm;

    bool pathOpen = false, clipPending = false;
    uint32_t pathFirstOp = 0;
    Extent path;

    explicit Parser(PdfContentIndex &i, QPDFObjectHandle r) : index(i), resources(std::move(r)) {}

    GraphicsState &gs() { return stack.back(); }
    Group &current() { return index.m_groups[groups.back()]; }

    // Appends to the innermost open group. The push may move m_nodes, so a reference to a node
    // must not be held across a call.
    uint32_t addNode(Node node) {
        const uint32_t id = uint32_t(index.m_nodes.size());
        index.m_nodes.push_back(node);
        current().children.push_back(id);
        return id;
    }
    // The position the next child of the open group will get.
    uint32_t currentPos() const { return uint32_t(index.m_groups[groups.back()].children.size()); }

    // A missing category or name gives a null object, so callers can test the type of the result
    // directly.
    QPDFObjectHandle resource(const char *category, const std::string &name) {
        if (!resources.isDictionary())
            return QPDFObjectHandle::newNull();
        QPDFObjectHandle dict = resources.getKey(category);
        if (!dict.isDictionary())
            return QPDFObjectHandle::newNull();
        return dict.getKey(name);
    }

    // Metrics are read once per resource name, as a page tends to select the same font many times.
    const PdfFontMetrics *font(const std::string &name) {
        auto found = fonts.find(name);
        if (found != fonts.end())
            return &found->second;
        return &fonts.emplace(name, PdfFontMetrics::of(resource("/Font", name))).first->second;
    }

    // Two names may set different parameters, so one cannot stand in for the other and both must
    // be replayed. A repeated name reuses its slot.
    int extGStateSlot(const std::string &name) {
        auto found = extGStateSlots.find(name);
        if (found != extGStateSlots.end())
            return found->second;
        const int slot = slotFirstExtGState + int(extGStateSlots.size());
        extGStateSlots.emplace(name, slot);
        // The slot count sizes the per-slot tables built later and must cover the highest slot
        // handed out.
        index.m_slotCount = std::max(index.m_slotCount, slot + 1);
        return slot;
    }

    void addState(uint32_t op, int slot) {
        if (inText) {
            const uint32_t pos = currentPos() - 1; // the text node is the group's last child
            // No node is added here: if the text is emitted the operation goes out with it, and if
            // the text is skipped the operation is replayed for later nodes.
            current().states.push_back(StateRef{pos, slot, op});
            return;
        }
        const uint32_t pos = currentPos();
        Node node;
        node.kind = Node::state;
        node.opBegin = op;
        node.opEnd = op + 1;
        addNode(node);
        current().states.push_back(StateRef{pos, slot, op});
    }

    void addSticky(uint32_t begin, uint32_t end) {
        Node node;
        node.kind = Node::sticky;
        node.opBegin = begin;
        node.opEnd = end;
        addNode(node);
    }

    void addDraw(uint32_t begin, uint32_t end, const Extent &extent) {
        Node node;
        node.kind = Node::draw;
        node.opBegin = begin;
        node.opEnd = end;
        node.lo = extent.lo;
        node.hi = extent.hi;
        addNode(node);
    }

    // All four corners are taken, as rotation or a negative height can make any of them the lowest
    // or highest.
    Extent transformedBox(const Matrix &m, double x0, double y0, double x1, double y1) const {
        Extent e;
        for (double x : {x0, x1})
            for (double y : {y0, y1})
                e.add(m.y(x, y));
        return e;
    }

    // Widens the open text node by the vertical reach of the strings. Where the reach cannot be
    // told, the node becomes unbounded and goes into every band its group is drawn in.
    void showText(const std::vector<std::string> &strings) {
        Node &node = index.m_nodes[textNode];
        const GraphicsState &state = gs();
        // Render modes from 4 up also add the glyphs to the clip, which affects what is drawn
        // after the text object.
        if (!state.fontKnown || !state.font || !state.font->known || state.renderMode >= 4) {
            node.lo = -kInf;
            node.hi = kInf;
            return;
        }
        const Matrix m = tm.then(state.ctm);
        // With a nonzero b the height depends on how far along the line a glyph stands, and
        // horizontal advance is not tracked. The tolerance grows with the scale to absorb
        // rounding.
        if (std::abs(m.b) > 1e-9 * std::max(1.0, m.scale())) { // rotated or skewed text
            node.lo = -kInf;
            node.hi = kInf;
            return;
        }
        // Glyph outlines bound filled (and invisible) text; stroked outlines keep the nominal box.
        Extent reach;
        double margin = kGlyphInkMargin;
        // Modes 0 and 3 are fill and invisible. Other modes, and strings whose glyphs cannot be
        // measured, use the font's own lo and hi.
        if ((state.renderMode != 0 && state.renderMode != 3) || !state.font->glyphReach(strings, reach.lo, reach.hi)) {
            reach = Extent();
            reach.add(state.font->lo);
            reach.add(state.font->hi);
            margin = 0;
        } else if (reach.empty()) {
            return; // only glyphs without outlines
        }
        const double a = m.y(0, reach.lo * state.fontSize + state.rise);
        const double b = m.y(0, reach.hi * state.fontSize + state.rise);
        // A flipped matrix can put a above b, so both go into both ends. At size 10 on a baseline
        // of 700, a reach of -0.2 to 0.8 gives 698 to 708, and with the margin 697.5 to 708.5.
        node.lo = std::min({node.lo, a - margin, b - margin});
        node.hi = std::max({node.hi, a + margin, b + margin});
    }

    void nextLine() {
        // Equals a Td by minus the leading: with leading 12 in unscaled text, a line at 700 is
        // followed by one at 688.
        tlm = Matrix{1, 0, 0, 1, 0, -gs().leading}.then(tlm);
        tm = tlm;
    }

    // Ends the parsing loop and makes culled hand out the full content, which costs speed but
    // loses no drawing.
    void fail() { index.m_understood = false; }

    // One operation: the operator word and its operands.
    void operation(const std::string &op, const std::vector<double> &nums, const std::vector<std::string> &names,
                   const std::vector<std::string> &strings, uint32_t k) {
        // Missing operands read as 0, so a short operand list does not index past its end.
        auto num = [&](size_t i) { return i < nums.size() ? nums[i] : 0.0; };
        const bool pathOp = op == "m" || op == "l" || op == "c" || op == "v" || op == "y" || op == "h" || op == "re";
        // A path and its painting operator become one node, copied as one run of bytes. An
        // operation of another kind in between would be buried in that run, so the stream is given
        // up.
        if (pathOpen && !pathOp && op != "W" && op != "W*" && !isPaint(op)) {
            fail();
            return;
        }
        if (pathOp) {
            if (inText) {
                fail();
                return;
            }
            if (!pathOpen) {
                pathOpen = true;
                pathFirstOp = k;
                path = Extent();
            }
            const Matrix &ctm = gs().ctm;
            if (op == "re") {
                // Width and height may be negative; the box sorts its corners. Points are
                // transformed as they arrive, with the matrix in force while the path is built.
                path.add(transformedBox(ctm, num(0), num(1), num(0) + num(2), num(1) + num(3)));
            } else {
                // Curve control points are included: a Bézier curve lies within the hull of its
                // control points, so the range may be too large but not too small.
                for (size_t i = 0; i + 1 < nums.size(); i += 2)
                    path.add(ctm.y(nums[i], nums[i + 1]));
            }
            return;
        }
        if (op == "W" || op == "W*") {
            if (!pathOpen) {
                fail();
                return;
            }
            clipPending = true;
            return;
        }
        if (isPaint(op)) {
            const uint32_t begin = pathOpen ? pathFirstOp : k;
            if (clipPending) {
                // A clip limits whatever follows in its group, so it is kept even when the path
                // itself lies outside the band.
                addSticky(begin, k + 1);
            } else if (op == "n") {
                // Paints nothing and clips nothing; the empty extent leaves it out of the bands.
                addDraw(begin, k + 1, Extent());
            } else {
                Extent e = path;
                const bool stroke = op == "S" || op == "s" || op == "B" || op == "B*" || op == "b" || op == "b*";
                if (stroke && !e.empty()) {
                    const GraphicsState &state = gs();
                    // Half the width lies outside the path, and a mitred corner can reach out by
                    // that times the miter limit. Width 2 and limit 10 give 10 units; another join
                    // style gives 1.
                    double reach = state.lineWidth / 2 * (state.lineJoin == 0 ? std::max(1.0, state.miterLimit) : 1.0);
                    // Thin lines are still drawn about a pixel wide, so at least one point is
                    // allowed.
                    reach = std::max(reach * state.ctm.scale(), 1.0);
                    e.lo -= reach;
                    e.hi += reach;
                }
                addDraw(begin, k + 1, e);
            }
            pathOpen = false;
            clipPending = false;
            return;
        }
        if (op == "q") {
            if (inText) {
                fail();
                return;
            }
            stack.push_back(gs());
            nesting.push_back('q');
            const uint32_t g = uint32_t(index.m_groups.size());
            index.m_groups.emplace_back();
            index.m_groups.back().hasOps = true;
            index.m_groups.back().openOp = k;
            Node node;
            node.kind = Node::group;
            node.groupIndex = int32_t(g);
            node.opBegin = k;
            // Must come before the new group is pushed, because the group's node belongs to the
            // parent.
            addNode(node);
            groups.push_back(g);
            return;
        }
        if (op == "Q") {
            // The nesting test catches a Q that would close a marked-content section begun inside
            // the group, as in q BMC Q EMC.
            if (inText || nesting.empty() || nesting.back() != 'q' || groups.size() < 2) {
                fail();
                return;
            }
            nesting.pop_back();
            stack.pop_back();
            const uint32_t g = groups.back();
            groups.pop_back();
            index.m_groups[g].closeOp = k;
            // The group's node is the parent's last child.
            Node &node = index.m_nodes[current().children.back()];
            node.opEnd = k + 1;
            // Sticky and state children are left out: they draw nothing, and a group made only of
            // them stays empty and is dropped.
            for (uint32_t child : index.m_groups[g].children) {
                const Node &c = index.m_nodes[child];
                if (c.kind != Node::sticky && c.kind != Node::state) {
                    node.lo = std::min(node.lo, c.lo);
                    node.hi = std::max(node.hi, c.hi);
                }
            }
            return;
        }
        if (op == "BMC" || op == "BDC") {
            if (inText) {
                // Sections inside a text object are just counted, since the text is copied whole.
                // They have to be closed before ET.
                ++textMarked;
            } else {
                nesting.push_back('m');
                // Sharing the nesting stack with q puts both ends of a section in the same group,
                // so they are emitted or dropped together.
                addSticky(k, k + 1);
            }
            return;
        }
        if (op == "EMC") {
            if (inText) {
                if (textMarked == 0)
                    fail();
                else
                    --textMarked;
            } else {
                if (nesting.empty() || nesting.back() != 'm')
                    fail();
                else
                    nesting.pop_back();
                addSticky(k, k + 1);
            }
            return;
        }
        if (op == "BT") {
            if (inText) {
                fail();
                return;
            }
            inText = true;
            textMarked = 0;
            // BT resets both matrices, so nothing of the position in one text object carries over
            // to the next.
            tm = tlm = Matrix();
            Node node;
            node.kind = Node::text;
            node.opBegin = k;
            textNode = addNode(node);
            return;
        }
        if (op == "ET") {
            if (!inText || textMarked != 0) {
                fail();
                return;
            }
            inText = false;
            index.m_nodes[textNode].opEnd = k + 1;
            return;
        }
        if (op == "cm") {
            if (inText || nums.size() < 6) {
                fail();
                return;
            }
            // The new matrix is applied before the current one, as cm is defined. The operations
            // accumulate, so they are sticky and cannot share a replaceable slot.
            gs().ctm = Matrix{nums[0], nums[1], nums[2], nums[3], nums[4], nums[5]}.then(gs().ctm);
            addSticky(k, k + 1);
            return;
        }
        // Colour, line style and text state: overwritten by the next operation of their slot.
        static const std::unordered_map<std::string, int> slots = {
            {"rg", slotFillSpace},       {"g", slotFillSpace},       {"k", slotFillSpace},
            {"cs", slotFillSpace},       {"sc", slotFillComponents}, {"scn", slotFillComponents},
            {"RG", slotStrokeSpace},     {"G", slotStrokeSpace},     {"K", slotStrokeSpace},
            {"CS", slotStrokeSpace},     {"SC", slotStrokeComponents}, {"SCN", slotStrokeComponents},
            {"w", slotLineWidth},        {"J", slotLineCap},         {"j", slotLineJoin},
            {"M", slotMiterLimit},       {"d", slotDash},            {"ri", slotIntent},
            {"i", slotFlatness},         {"Tf", slotFont},           {"Tc", slotCharSpacing},
            {"Tw", slotWordSpacing},     {"Tz", slotHorizontalScaling}, {"TL", slotLeading},
            {"Ts", slotRise},            {"Tr", slotRenderMode}};
        if (auto found = slots.find(op); found != slots.end()) {
            GraphicsState &state = gs();
            if (op == "w")
                state.lineWidth = num(0);
            else if (op == "M")
                state.miterLimit = num(0);
            else if (op == "j")
                state.lineJoin = int(num(0));
            else if (op == "Tf") {
                // Without a font name the text that follows becomes unbounded.
                state.fontKnown = !names.empty();
                state.font = names.empty() ? nullptr : font(names.front());
                state.fontSize = num(0);
            } else if (op == "TL")
                state.leading = num(0);
            else if (op == "Ts")
                state.rise = num(0);
            else if (op == "Tr")
                state.renderMode = int(num(0));
            // Recorded after the tracked values are updated, whether or not the operation matters
            // to extents.
            addState(k, found->second);
            return;
        }
        if (op == "gs") {
            if (names.empty()) {
                fail();
                return;
            }
            QPDFObjectHandle dict = resource("/ExtGState", names.front());
            if (dict.isDictionary()) {
                GraphicsState &state = gs();
                // Only the entries that influence extents are read; the operation as a whole is
                // still replayed.
                if (dict.getKey("/LW").isNumber())
                    state.lineWidth = dict.getKey("/LW").getNumericValue();
                if (dict.getKey("/ML").isNumber())
                    state.miterLimit = dict.getKey("/ML").getNumericValue();
                if (dict.getKey("/LJ").isNumber())
                    state.lineJoin = int(dict.getKey("/LJ").getNumericValue());
                // The dictionary names a font object rather than a resource, so its metrics are
                // not looked up and later text is unbounded until the next Tf.
                if (dict.hasKey("/Font"))
                    state.fontKnown = false;
            }
            addState(k, extGStateSlot(names.front()));
            return;
        }
        if (inText) {
            if (op == "Td" || op == "TD") {
                if (op == "TD")
                    gs().leading = -num(1);
                // The offset is in the line's own coordinates, so it goes in front of tlm.
                tlm = Matrix{1, 0, 0, 1, num(0), num(1)}.then(tlm);
                tm = tlm;
            } else if (op == "Tm") {
                tlm = tm = Matrix{num(0), num(1), num(2), num(3), num(4), num(5)};
            } else if (op == "T*") {
                nextLine();
            } else if (op == "Tj" || op == "TJ") {
                showText(strings);
            } else if (op == "'") {
                nextLine();
                showText(strings);
            } else {
                // '"' sets spacing as it shows (it cannot be replayed alone), or an operator we do
                // not know: keep the text object in every band.
                index.m_nodes[textNode].lo = -kInf;
                index.m_nodes[textNode].hi = kInf;
            }
            return;
        }
        if (op == "Do") {
            Extent e;
            QPDFObjectHandle xobject = names.empty() ? QPDFObjectHandle::newNull() : resource("/XObject", names.front());
            const std::string subtype = xobject.isStream() && xobject.getDict().getKey("/Subtype").isName()
                                            ? xobject.getDict().getKey("/Subtype").getName()
                                            : "";
            if (subtype == "/Image") {
                // An image fills the unit square: under the matrix 200 0 0 100 50 600 it covers y
                // 600 to 700.
                e = transformedBox(gs().ctm, 0, 0, 1, 1);
            } else if (subtype == "/Form" && xobject.getDict().getKey("/BBox").isRectangle()) {
                // A form is clipped to its BBox, so the box bounds whatever it draws. The form's
                // own matrix applies first, then the current one.
                const auto r = xobject.getDict().getKey("/BBox").getArrayAsRectangle();
                Matrix m;
                if (xobject.getDict().getKey("/Matrix").isMatrix()) {
                    const auto fm = xobject.getDict().getKey("/Matrix").getArrayAsMatrix();
                    m = Matrix{fm.a, fm.b, fm.c, fm.d, fm.e, fm.f};
                }
                e = transformedBox(m.then(gs().ctm), r.llx, r.lly, r.urx, r.ury);
            } else {
                // A missing object, an unknown subtype or a form without a usable box is kept in
                // every band its group is drawn in.
                e.unbound();
            }
            addDraw(k, k + 1, e);
            return;
        }
        if (op == "BI") { // an inline image, drawn in the unit square
            addDraw(k, k + 1, transformedBox(gs().ctm, 0, 0, 1, 1));
            return;
        }
        if (op == "d0" || op == "d1" || op == "BX" || op == "EX" || op == "MP" || op == "DP") {
            // These draw nothing themselves, so they are kept in place.
            addSticky(k, k + 1);
            return;
        }
        // sh and anything unknown: kept in every band.
        Extent e;
        e.unbound();
        addDraw(k, k + 1, e);
    }

    static bool isPaint(const std::string &op) {
        return op == "S" || op == "s" || op == "f" || op == "F" || op == "f*" || op == "B" || op == "B*" ||
               op == "b" || op == "b*" || op == "n";
    }

    // Collects operands until an operator word arrives, then records the byte range from the first
    // operand to the end of the operator and passes the operation on.
    void run() {
        auto input = std::make_shared<BufferInputSource>("page content", index.m_content);
        QPDFTokenizer tokenizer;
        tokenizer.allowEOF();
        std::vector<double> nums;
        std::vector<std::string> names;
        std::vector<std::string> strings; // also those inside an array, for TJ
        int depth = 0;
        bool haveStart = false;
        qpdf_offset_t start = 0;
        while (index.m_understood) {
            QPDFTokenizer::Token token = tokenizer.readToken(input, "page content", true);
            const auto type = token.getType();
            if (type == QPDFTokenizer::tt_eof)
                break;
            if (type == QPDFTokenizer::tt_bad) {
                fail();
                break;
            }
            if (!haveStart) {
                // Taken at the first token after the previous operator, so the copied bytes
                // include the operands.
                start = input->getLastOffset();
                haveStart = true;
            }
            switch (type) {
            case QPDFTokenizer::tt_array_open:
            case QPDFTokenizer::tt_dict_open:
                ++depth;
                continue;
            case QPDFTokenizer::tt_array_close:
            case QPDFTokenizer::tt_dict_close:
                --depth;
                continue;
            case QPDFTokenizer::tt_integer:
            case QPDFTokenizer::tt_real:
                // Numbers within arrays, such as dash patterns or the adjustments in TJ, are not
                // operands of their own and would shift the positions num() reads.
                if (depth == 0)
                    nums.push_back(number(token.getValue()));
                continue;
            case QPDFTokenizer::tt_name:
                if (depth == 0)
                    names.push_back(token.getValue());
                continue;
            case QPDFTokenizer::tt_string:
                strings.push_back(token.getValue());
                continue;
            case QPDFTokenizer::tt_word:
                break;
            default:
                continue;
            }
            if (depth != 0) { // an operator inside an array or dictionary
                fail();
                break;
            }
            std::string op = token.getValue();
            if (op == "BI") {
                // BI <dictionary entries> ID <data> EI is one operation.
                for (;;) {
                    QPDFTokenizer::Token t = tokenizer.readToken(input, "inline image", true);
                    if (t.getType() == QPDFTokenizer::tt_eof || t.getType() == QPDFTokenizer::tt_bad) {
                        fail();
                        break;
                    }
                    if (t.isWord("ID")) {
                        char ch;
                        // A single white-space byte separates ID from the data. It must be
                        // consumed before the tokenizer is switched to image mode, or it would
                        // count as image data.
                        input->read(&ch, 1);
                        tokenizer.expectInlineImage(input);
                        QPDFTokenizer::Token data = tokenizer.readToken(input, "inline image", true);
                        QPDFTokenizer::Token end = tokenizer.readToken(input, "inline image", true);
                        if (data.getType() != QPDFTokenizer::tt_inline_image || !end.isWord("EI"))
                            fail();
                        break;
                    }
                }
                // The inner break only left the token loop; a malformed image must not be recorded
                // as an operation.
                if (!index.m_understood)
                    break;
            }
            // The operation's index is the same in m_opStart and m_opEnd, and nodes refer to it.
            const uint32_t k = uint32_t(index.m_opStart.size());
            index.m_opStart.push_back(uint32_t(start));
            index.m_opEnd.push_back(uint32_t(input->tell()));
            operation(op, nums, names, strings, k);
            nums.clear();
            names.clear();
            strings.clear();
            haveStart = false;
        }
        // An object, path, group or section still open at the end means the tree does not mirror
        // the stream.
        if (inText || pathOpen || !nesting.empty() || groups.size() != 1)
            fail();
    }
};

PdfContentIndex::PdfContentIndex(QPDFObjectHandle page) {
    QPDFPageObjectHelper helper(page);
    Pl_String sink("page content", nullptr, m_content);
    helper.pipeContents(&sink);
    // Offsets and operation numbers are kept as 32-bit values.
    if (m_content.size() >= std::numeric_limits<uint32_t>::max())
        throw std::runtime_error("page content too large");
    m_slotCount = slotFirstExtGState;
    // Group 0 is the page itself and must exist before the parser runs, whose stack of open groups
    // starts with it.
    m_groups.emplace_back();
    Parser parser(*this, helper.getAttribute("/Resources", false));
    parser.run();
    if (!m_understood)
        return;

    // Indexes: state checkpoints per group, and buckets over y for long child lists.
    for (Group &group : m_groups) {
        // Sized after parsing, when the number of slots is final.
        std::vector<int32_t> last(size_t(m_slotCount), -1);
        for (size_t i = 0; i < group.states.size(); ++i) {
            // The copy is taken before state i is entered, so checkpoint 2 covers states 0 to 63.
            if (i % kCheckpointEvery == 0)
                group.checkpoints.push_back(last);
            last[size_t(group.states[i].slot)] = int32_t(i);
        }
        if (group.children.size() <= kIndexedChildren)
            continue;
        double lo = kInf, hi = -kInf;
        for (uint32_t child : group.children) {
            const Node &node = m_nodes[child];
            // Only finite, non-empty extents shape the bucket range; an unbounded child would
            // stretch it without limit.
            if (std::isfinite(node.lo) && std::isfinite(node.hi) && node.lo <= node.hi) {
                lo = std::min(lo, node.lo);
                hi = std::max(hi, node.hi);
            }
        }
        group.bucketBase = std::isfinite(lo) ? lo : 0;
        // From 10 to 700 the quotient is 7.18, which gives 8 buckets.
        const size_t bucketCount = std::isfinite(lo) ? size_t((hi - lo) / kBucketHeight) + 1 : 0;
        group.buckets.resize(bucketCount);
        for (uint32_t pos = 0; pos < group.children.size(); ++pos) {
            const Node &node = m_nodes[group.children[pos]];
            if (node.kind == Node::state || (node.kind != Node::sticky && node.lo > node.hi))
                continue; // replayed through the state list, or draws nothing
            if (node.kind == Node::sticky || !std::isfinite(node.lo) || !std::isfinite(node.hi) ||
                (node.hi - node.lo) / kBucketHeight > kMaxBucketsPerChild) {
                group.always.push_back(pos);
                continue;
            }
            // With the base at 10, a child from 100 to 250 goes into buckets 0, 1 and 2, so any
            // band that touches it finds it.
            const size_t first = size_t((node.lo - group.bucketBase) / kBucketHeight);
            const size_t last = std::min(bucketCount - 1, size_t((node.hi - group.bucketBase) / kBucketHeight));
            for (size_t b = first; b <= last; ++b)
                group.buckets[b].push_back(pos);
        }
        if (group.buckets.empty() && group.always.empty())
            group.buckets.clear();
    }
}

PdfContentIndex::~PdfContentIndex() = default;

void PdfContentIndex::emitOps(uint32_t begin, uint32_t end, std::string &out) const {
    if (begin >= end)
        return;
    // Copies the source as it stands, including white space between the operations. The newline
    // keeps the last operator from running into whatever follows.
    out.append(m_content, m_opStart[begin], m_opEnd[end - 1] - m_opStart[begin]);
    out.push_back('\n');
}

// Emits the state operations held by children after position after and before position before,
// reduced to the last one per slot. States at either end are left out: a text node emitted there
// carries its own.
void PdfContentIndex::emitPending(const Group &group, int64_t after, int64_t before, std::string &out) const {
    const auto &states = group.states;
    auto lower = [&](int64_t pos) {
        return size_t(std::lower_bound(states.begin(), states.end(), pos,
                                       [](const StateRef &s, int64_t p) { return int64_t(s.pos) < p; }) -
                      states.begin());
    };
    const size_t lo = lower(after + 1);
    const size_t hi = lower(before);
    if (lo >= hi)
        return;
    std::vector<int32_t> last(size_t(m_slotCount), -1);
    size_t scanFrom = lo;
    // For long gaps the scan starts at the nearest checkpoint at or below hi. With hi = 200 that
    // is checkpoint 6, so states 192 to 199 are read instead of the whole gap.
    if (hi - lo > 3 * kCheckpointEvery) {
        const size_t checkpoint = hi / kCheckpointEvery;
        if (checkpoint < group.checkpoints.size()) {
            last = group.checkpoints[checkpoint];
            scanFrom = checkpoint * kCheckpointEvery;
        }
    }
    for (size_t i = scanFrom; i < hi; ++i)
        last[size_t(states[i].slot)] = int32_t(i);
    std::vector<int32_t> chosen;
    for (int32_t i : last)
        if (i >= int32_t(lo))
            chosen.push_back(i);
    // Components set before a later change of colour space no longer apply.
    auto obsolete = [&](int space, int components) {
        if (last[size_t(components)] >= int32_t(lo) && last[size_t(space)] > last[size_t(components)])
            chosen.erase(std::remove(chosen.begin(), chosen.end(), last[size_t(components)]), chosen.end());
    };
    // After cs, scn and then rg, only rg is replayed: the scn belonged to the space that rg
    // replaced.
    obsolete(slotFillSpace, slotFillComponents);
    obsolete(slotStrokeSpace, slotStrokeComponents);
    // Slot order is arbitrary; stream order is needed so that a gs and a line width set after it,
    // for example, take effect in the right sequence.
    std::sort(chosen.begin(), chosen.end());
    for (int32_t i : chosen)
        emitOps(states[size_t(i)].op, states[size_t(i)].op + 1, out);
}

// Appends the parts of the group that the band needs and reports whether anything was drawn. The
// recursion goes one level deeper per nested q.
bool PdfContentIndex::emitGroup(const Group &group, double ylo, double yhi, std::string &out) const {
    std::vector<uint32_t> candidates;
    const bool indexed = !group.buckets.empty() || !group.always.empty();
    if (indexed) {
        candidates = group.always;
        // A band wholly below the base meets no bucket; the test also keeps a negative quotient
        // out of the unsigned cast.
        if (!group.buckets.empty() && yhi >= group.bucketBase) {
            const double from = std::max(0.0, (ylo - group.bucketBase) / kBucketHeight);
            const size_t first = size_t(from);
            const size_t last = std::min(group.buckets.size() - 1, size_t((yhi - group.bucketBase) / kBucketHeight));
            for (size_t b = first; b <= last && b < group.buckets.size(); ++b)
                candidates.insert(candidates.end(), group.buckets[b].begin(), group.buckets[b].end());
        }
        // A child in several buckets appears several times, and emission must follow stream order
        // without repeats.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    } else {
        candidates.resize(group.children.size());
        for (uint32_t i = 0; i < candidates.size(); ++i)
            candidates[i] = i;
    }

    bool drew = false;
    // Position of the last child emitted. States after it have not been replayed yet; -1 means
    // none has been emitted.
    int64_t previous = -1;
    std::string inner;
    for (uint32_t pos : candidates) {
        const Node &node = m_nodes[group.children[pos]];
        // The ends are inclusive, so a node that just touches the band is kept.
        const bool inside = node.hi >= ylo && node.lo <= yhi;
        switch (node.kind) {
        case Node::state:
            break;
        case Node::sticky:
            emitPending(group, previous, pos, out);
            emitOps(node.opBegin, node.opEnd, out);
            previous = pos;
            break;
        case Node::draw:
        case Node::text:
            if (inside) {
                emitPending(group, previous, pos, out);
                emitOps(node.opBegin, node.opEnd, out);
                previous = pos;
                drew = true;
            }
            break;
        case Node::group:
            if (inside) {
                inner.clear();
                const Group &child = m_groups[size_t(node.groupIndex)];
                // The inner content goes to a separate buffer because only its result tells
                // whether the pair is worth writing. Dropping a whole pair is harmless to what
                // follows, as Q would have undone its changes.
                if (emitGroup(child, ylo, yhi, inner)) {
                    // Pending outer states go before the q, so they stay in force after the
                    // matching Q.
                    emitPending(group, previous, pos, out);
                    emitOps(child.openOp, child.openOp + 1, out);
                    out += inner;
                    emitOps(child.closeOp, child.closeOp + 1, out);
                    previous = pos;
                    drew = true;
                }
            }
            break;
        }
    }
    return drew;
}

std::string PdfContentIndex::culled(double ylo, double yhi) const {
    // Drawing too much is acceptable here, leaving something out is not.
    if (!m_understood)
        return m_content;
    std::string out;
    // The result is not needed for the page itself. Without any drawing the output may still hold
    // sticky operations such as marked-content pairs.
    emitGroup(m_groups.front(), ylo, yhi, out);
    return out;
}

} // namespace Platform
