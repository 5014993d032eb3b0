#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Platform {

// The content stream of one PDF page, tokenised once into its operations with the vertical
// extent (in default user space) each can draw in, nested as the page nests them (q … Q,
// BT … ET, marked content). culled() then gives the operations that can draw inside a band,
// with the graphics state they need, in their original order and spelling.
//
// Operations that are dropped still leave their state behind: colours, line style, extended
// graphics states and text state set by dropped operations are replayed (the last value of each)
// before the next kept one. q … Q groups with nothing left to draw are dropped whole. Transforms
// and clips are kept wherever they occur. What cannot be bounded is kept in every band.
class PdfContentIndex {
public:
    // Throws std::exception (qpdf's) for unreadable content.
    PdfContentIndex(QPDFObjectHandle page);
    ~PdfContentIndex();

    // False when the stream's structure was not understood (unbalanced q/Q, BT/ET or marked
    // content): culled() then returns the whole content.
    bool understood() const { return m_understood; }
    const std::string &content() const { return m_content; }

    // Operations that can draw inside [ylo, yhi] (default user space, y up), as content text.
    std::string culled(double ylo, double yhi) const;

    static constexpr double kUnbounded = std::numeric_limits<double>::infinity();

private:
    struct Node;
    struct Group;
    struct StateRef;
    struct Parser;

    bool emitGroup(const Group &group, double ylo, double yhi, std::string &out) const;
    void emitPending(const Group &group, int64_t after, int64_t before, std::string &out) const;
    void emitOps(uint32_t begin, uint32_t end, std::string &out) const;

    std::string m_content;
    std::vector<uint32_t> m_opStart; // byte offset of each operation in m_content
    std::vector<uint32_t> m_opEnd;
    std::vector<Node> m_nodes;
    std::vector<Group> m_groups;
    bool m_understood = true;
    int m_slotCount = 0;
};

} // namespace Platform
