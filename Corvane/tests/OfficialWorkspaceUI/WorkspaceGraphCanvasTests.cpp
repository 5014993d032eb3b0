/*
 * Checks the graph canvas on three levels: the node layout as plain numbers, taps as a table of
 * points against hand-made positions, and painting by rendering the widget and reading its pixels.
 * The layout cases need no widget. The pixel cases work out where a node or an edge must land from
 * the same circle, moved by the canvas padding, so a change to the layout or the padding shows up
 * there too. graphOf builds the nodes, and the cases that need edges put them around those nodes.
 */
#include "OfficialWorkspaceUI/WorkspaceGraphCanvas.h"

#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "appearance/CorvaneAppearance.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

namespace {

// Link counts are matched to ids by position and a missing one counts as 0: graphOf({"a", "b"},
// {3}) gives a 3 links and b none. Repeated ids are passed on as they are, which the cases on
// duplicates rely on, and the graph has no edges.
WorkspaceGraph graphOf(const QStringList &ids, QList<qint64> links = {}) {
    QList<WorkspaceGraphNode> nodes;
    for (qsizetype i = 0; i < ids.size(); ++i)
        nodes.append(WorkspaceGraphNode(ids[i], ids[i].toUpper(), QUrl::fromLocalFile("/w/" + ids[i]),
                                        i < links.size() ? links[i] : 0));
    return WorkspaceGraph(nodes, {});
}

// Compares within a tiny tolerance because a radius such as 300 * 0.38 has no exact binary form.
// Both checks are non-fatal, so a failure reports both axes.
void expectNear(QPointF actual, QPointF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

TEST(WorkspaceGraphCanvasTest, NodesSitOnACircleFromTheTopClockwise) {
    const QSizeF area(400, 300);
    // The radius is 0.38 of the shorter side, here 114 around the centre (200, 150): the top is
    // (200, 36) and the bottom (200, 264).
    const double r = 300 * 0.38;
    expectNear(WorkspaceGraphCanvas::nodePositions(graphOf({"a"}), area).value("a"), QPointF(200, 150 - r));
    const auto two = WorkspaceGraphCanvas::nodePositions(graphOf({"a", "b"}), area);
    expectNear(two.value("a"), QPointF(200, 150 - r));
    expectNear(two.value("b"), QPointF(200, 150 + r));
    // Each id names its expected place. Two nodes look the same in either direction, so it takes r
    // and l here to tell clockwise from anticlockwise.
    const auto four = WorkspaceGraphCanvas::nodePositions(graphOf({"t", "r", "b", "l"}), area);
    expectNear(four.value("t"), QPointF(200, 150 - r));
    expectNear(four.value("r"), QPointF(200 + r, 150));
    expectNear(four.value("b"), QPointF(200, 150 + r));
    expectNear(four.value("l"), QPointF(200 - r, 150));
    // The radius never drops below 40.
    expectNear(WorkspaceGraphCanvas::nodePositions(graphOf({"a"}), QSizeF(100, 300)).value("a"), QPointF(50, 110));
    EXPECT_TRUE(WorkspaceGraphCanvas::nodePositions(graphOf({}), area).isEmpty());
    // A repeated id keeps the first node's place.
    const auto repeated = WorkspaceGraphCanvas::nodePositions(graphOf({"a", "b", "a"}), area);
    // Positions are keyed by id, so three nodes with two distinct ids give two entries.
    EXPECT_EQ(repeated.size(), 2);
    expectNear(repeated.value("a"), QPointF(200, 150 - r));
}

TEST(WorkspaceGraphCanvasTest, ClicksSelectWithinTheLimitAndOpenTheSelected) {
    WorkspaceGraphCanvas canvas;
    // The id a is in the graph twice, yet a tap that opens it must ask for one document only.
    canvas.setGraph(graphOf({"a", "b", "a"}));
    // The nodes are 54 apart, so the point halfway at x = 127 is 27 from both, inside the limit of
    // 28. Handing the positions to handleTap keeps these distances independent of the widget's
    // size.
    const WorkspaceGraphCanvas::Positions positions{{"a", QPointF(100, 100)}, {"b", QPointF(154, 100)}};
    QSignalSpy selected(&canvas, &WorkspaceGraphCanvas::selectedIDChanged);
    QSignalSpy opened(&canvas, &WorkspaceGraphCanvas::openRequested);
    struct Case {
        QPointF at;
        std::optional<QString> selection;
        int opens;
    };
    // The rows run in order on one canvas, so each starts from the selection the row before it
    // left, and opens is the running total rather than the row's own count. The third row opens a
    // only because the second selected it.
    const Case cases[] = {
        {QPointF(100, 128), std::nullopt, 0},   // exactly 28 away: nothing
        {QPointF(100, 127.9), QString("a"), 0}, // 27.9: selects
        {QPointF(127, 100), QString("a"), 1},   // a tie with b goes to a, which is selected: opens
        {QPointF(150, 100), QString("b"), 1},   // another node: moves the selection only
        {QPointF(300, 300), QString("b"), 1},   // empty space keeps it
    };
    for (const Case &c : cases) {
        canvas.handleTap(c.at, positions);
        EXPECT_EQ(canvas.selectedID(), c.selection) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(opened.size(), c.opens) << c.at.x() << "," << c.at.y();
    }
    // Two changes: from nothing to a, then from a to b. The tap that opened a and the taps that
    // hit nothing emit none.
    EXPECT_EQ(selected.size(), 2);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.constFirst().constFirst().toUrl(), QUrl::fromLocalFile("/w/a"));
}

TEST(WorkspaceGraphCanvasTest, DrawsNodesSizedByLinksAndTheSelectedInTheAccent) {
    WorkspaceGraphCanvas canvas;
    // 2 nodes: top and bottom of the circle. "a" with 3 links has radius 9, "b" with 20 radius 13.
    canvas.setGraph(graphOf({"a", "b"}, {3, 20}));
    canvas.setSelectedID(QString("b"));
    TestSupport::showOffscreen(canvas, QSize(340, 340));
    const QImage image = TestSupport::grab(canvas, "two-nodes");
    // A padding of 20 on each side of 340 leaves 300, so the radius is 114 and the centre 170: a
    // is at (170, 56) and b at (170, 284). The padding is written out as a number here, so these
    // points must follow if it changes.
    const double r = 300 * 0.38;
    const QPoint a(20 + 150, int(std::lround(20 + 150 - r)));
    const QPoint b(20 + 150, int(std::lround(20 + 150 + r)));
    const QColor accent = canvas.palette().color(QPalette::Highlight);
    EXPECT_EQ(TestSupport::pixel(image, b).name(), accent.name());
    // The offset of 11 lies between the two radii: inside b's 13 and outside a's 9. The same probe
    // must therefore hit the fill here and the ground below a.
    EXPECT_EQ(TestSupport::pixel(image, b + QPoint(0, 11)).name(), accent.name()) << "radius 13 at 20 links";
    EXPECT_NE(TestSupport::pixel(image, a).name(), accent.name());
    // The point (5, 5) lies within the padding, where no node is centred, so it serves as the
    // ground colour.
    EXPECT_NE(TestSupport::pixel(image, a).name(), TestSupport::pixel(image, QPoint(5, 5)).name());
    EXPECT_EQ(TestSupport::pixel(image, a + QPoint(0, 11)).name(), TestSupport::pixel(image, QPoint(5, 5)).name())
        << "radius 9 at 3 links";
}

// Edges stack as strokes of the muted colour at 0.3 opacity do; an edge to an id without a node
// is skipped.
TEST(WorkspaceGraphCanvasTest, EdgesStackLikeStrokesAtThirtyPercent) {
    // Forced before the muted colour is read, so that the expected colour and the painted one
    // belong to the same appearance.
    TestSupport::ForcedAppearance forced(Platform::PageAppearance::light);
    const QColor muted = CorvaneAppearance::color(CorvaneAppearance::Role::muted);
    struct Case {
        int copies;
        bool ghost;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{3, true}}) {
        QList<WorkspaceGraphEdge> edges;
        for (int i = 0; i < c.copies; ++i)
            edges.append(WorkspaceGraphEdge(QStringLiteral("a->b#%1").arg(i), "a", "b"));
        if (c.ghost)
            edges.append(WorkspaceGraphEdge("a->ghost#0", "a", "ghost"));
        WorkspaceGraphCanvas canvas;
        // graphOf leaves the edges empty, so only its nodes are taken and the graph is built again
        // with the edges.
        canvas.setGraph(WorkspaceGraph(graphOf({"a", "b"}).nodes(), edges));
        TestSupport::showOffscreen(canvas, QSize(340, 340));
        const QImage image = TestSupport::grab(canvas, QStringLiteral("edges-%1").arg(c.copies));
        // a on top, b at the bottom: the vertical chord through the centre.
        const QColor background = TestSupport::pixel(image, QPoint(5, 5));
        // The edge runs from y = 56 to y = 284, so its middle is well clear of both node discs.
        const QColor middle = TestSupport::pixel(image, QPoint(170, 170));
        // Each stroke lets 0.7 of what is beneath show through, so n copies cover 1 - 0.7^n: 0.3,
        // 0.51 and 0.657. In the third case a ghost edge that was drawn over the others would
        // raise this to about 0.76.
        const double alpha = 1 - std::pow(0.7, c.copies);
        auto expected = [&](double from, double to) { return from + (to - from) * alpha; };
        // The margin of 2 leaves room for rounding to whole colour levels at each stroke.
        EXPECT_NEAR(middle.red(), expected(background.red(), muted.red()), 2) << c.copies;
        EXPECT_NEAR(middle.green(), expected(background.green(), muted.green()), 2) << c.copies;
        EXPECT_NEAR(middle.blue(), expected(background.blue(), muted.blue()), 2) << c.copies;
        EXPECT_EQ(TestSupport::pixel(image, QPoint(172, 170)), background) << "one pixel wide";
    }
}

} // namespace

namespace {

// A slanted edge is antialiased at the device's pixel ratio: around its middle the pixels take
// many shades between the ground and the stroke, not the two of a stepped line (nor its
// logical-pixel steps doubled at ratio 2).
TEST(WorkspaceGraphCanvasTest, SlantedEdgesAreSmoothAtTheDevicePixelRatio) {
    TestSupport::ForcedAppearance forced(Platform::PageAppearance::light);
    WorkspaceGraphCanvas canvas;
    // Three nodes: the edge from the top one runs at 30° from the vertical.
    canvas.setGraph(WorkspaceGraph(graphOf({"t", "r", "l"}).nodes(), {WorkspaceGraphEdge("t->r", "t", "r")}));
    TestSupport::showOffscreen(canvas, QSize(340, 340));
    const QSizeF area(340 - 2 * WorkspaceGraphCanvas::padding, 340 - 2 * WorkspaceGraphCanvas::padding);
    const auto positions = WorkspaceGraphCanvas::nodePositions(canvas.graph(), area);
    // nodePositions works inside the padded area, so the padding is added to get widget
    // coordinates. The middle comes to about (219.4, 141.5).
    const QPointF middle = (positions.value("t") + positions.value("r")) / 2 +
                           QPointF(WorkspaceGraphCanvas::padding, WorkspaceGraphCanvas::padding);
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // The image holds 340 or 680 device pixels a side. With the ratio set on it, render still
        // draws in logical coordinates but at the finer resolution.
        QImage image(canvas.size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        canvas.render(&image);
        image.setDevicePixelRatio(1);
        TestSupport::saveShot(image, QStringLiteral("slanted-%1x").arg(ratio));
        // QImage::pixel counts device pixels, so the logical middle is scaled by the ratio first.
        const QPoint centre = (middle * ratio).toPoint();
        QSet<QRgb> shades;
        for (int y = centre.y() - 6; y <= centre.y() + 6; ++y)
            for (int x = centre.x() - 6; x <= centre.x() + 6; ++x)
                shades.insert(image.pixel(x, y));
        // The 13 by 13 window would hold two shades if the line were stepped, so five need blended
        // pixels along its sides.
        EXPECT_GE(shades.size(), 5);
    }
}

} // namespace
