/*
 * Lays out the graph's nodes on a circle, paints them with their links and turns clicks into
 * selecting or opening. nodePositions() depends only on the graph and the area, and painting and
 * mouse handling both call it afresh, so drawn and clickable places agree without a stored layout.
 * The selection is held as an id, which need not match a node of the current graph.
 */
#include "WorkspaceGraphCanvas.h"

#include "CorvaneAppearance.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

WorkspaceGraphCanvas::WorkspaceGraphCanvas(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("workspaceGraphCanvas"));
    setAccessibleName(tr("Graph"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::PointingHandCursor);
    CorvaneAppearance::repaintOnChange(this);
}

// The selected id is left as it is: without a matching node no caption is drawn, and it applies
// again once a graph contains that id.
void WorkspaceGraphCanvas::setGraph(WorkspaceGraph graph) {
    m_graph = std::move(graph);
    update();
}

// Emits nothing, unlike a click, so an owner can pass a reported id straight back without starting
// a loop.
void WorkspaceGraphCanvas::setSelectedID(std::optional<QString> id) {
    if (id == m_selectedID)
        return;
    m_selectedID = std::move(id);
    update();
}

QSizeF WorkspaceGraphCanvas::areaSize() const {
    // Clamped because a widget under 40 px wide or high would otherwise give a negative size.
    return {std::max(0, width() - 2 * padding) * 1.0, std::max(0, height() - 2 * padding) * 1.0};
}

WorkspaceGraphCanvas::Positions WorkspaceGraphCanvas::nodePositions(const WorkspaceGraph &graph, QSizeF area) {
    Positions positions;
    const qsizetype count = graph.nodes().size();
    if (count == 0)
        return positions;
    positions.reserve(count);
    const QPointF centre(area.width() * 0.5, area.height() * 0.5);
    // An area of 800 × 500 gives 500 × 0.38 = 190. The floor of 40 keeps nodes apart in a small
    // area, though below 80 px the circle reaches past the area's edge.
    const double radius = std::max(std::min(area.width(), area.height()) * 0.38, 40.0);
    for (qsizetype i = 0; i < count; ++i) {
        // Four nodes get −90°, 0°, 90° and 180°, which is top, right, bottom and left because y
        // grows downwards. The count includes repeated ids, so a repeat leaves a gap on the
        // circle.
        const double angle = (double(i) / double(count)) * std::numbers::pi * 2 - std::numbers::pi / 2;
        // The first node of a repeated id keeps its place.
        const QString &id = graph.nodes().at(i).id();
        if (!positions.contains(id))
            positions.insert(id, QPointF(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle)));
    }
    return positions;
}

std::optional<std::pair<qsizetype, double>> WorkspaceGraphCanvas::nearestNode(const WorkspaceGraph &graph,
                                                                              QPointF point,
                                                                              const Positions &positions) {
    std::optional<std::pair<qsizetype, double>> best;
    for (qsizetype i = 0; i < graph.nodes().size(); ++i) {
        const auto found = positions.constFind(graph.nodes().at(i).id());
        if (found == positions.constEnd())
            continue;
        const double distance = std::hypot(found->x() - point.x(), found->y() - point.y());
        // Nodes with a repeated id share one position, so the strict comparison also settles on
        // the first of them.
        if (!best || distance < best->second)
            best = std::pair{i, distance};
    }
    return best;
}

void WorkspaceGraphCanvas::handleTap(QPointF point, const Positions &positions) {
    const auto nearest = nearestNode(m_graph, point, positions);
    // The limit is exclusive: a click exactly 28 px away misses, and a miss leaves the selection
    // unchanged.
    if (!nearest || nearest->second >= hitLimit)
        return;
    const WorkspaceGraphNode &node = m_graph.nodes().at(nearest->first);
    // An empty selection equals no id, so the first click on a node can only select it.
    if (m_selectedID == node.id()) {
        emit openRequested(node.url());
        return;
    }
    // Set before the signal, so a slot that calls setSelectedID() with the same id returns at
    // once.
    m_selectedID = node.id();
    update();
    emit selectedIDChanged(node.id());
}

void WorkspaceGraphCanvas::mouseReleaseEvent(QMouseEvent *event) {
    // Releases, not presses: the second press of a double click arrives as a double-click event.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // Subtracting the padding turns widget coordinates into the area's, matching the translate()
    // in paintEvent().
    handleTap(event->position() - QPointF(padding, padding), nodePositions(m_graph, areaSize()));
}

void WorkspaceGraphCanvas::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(padding, padding);
    const Positions positions = nodePositions(m_graph, areaSize());
    drawGraph(painter, positions);
    // Drawn last, so the caption lies over edges and nodes.
    drawSelectionCaption(painter, positions);
}

void WorkspaceGraphCanvas::drawGraph(QPainter &painter, const Positions &positions) const {
    // The desktop palette does not follow the application's dark/light decision, so the secondary
    // colour is the muted role; the accent stays the palette's highlight.
    const QColor secondary = CorvaneAppearance::color(CorvaneAppearance::Role::muted);
    QList<QLineF> lines;
    lines.reserve(m_graph.edges().size());
    for (const WorkspaceGraphEdge &edge : m_graph.edges()) {
        const auto source = positions.constFind(edge.sourceID());
        const auto target = positions.constFind(edge.targetID());
        // An edge is skipped when either end names an id that has no node.
        if (source != positions.constEnd() && target != positions.constEnd())
            lines.append(QLineF(*source, *target));
    }
    QColor edgeColor = secondary;
    // Scales the alpha the role already has, so a translucent colour gets fainter still.
    edgeColor.setAlphaF(secondary.alphaF() * 0.3f);
    painter.setPen(QPen(edgeColor, 1));
    painter.drawLines(lines);

    painter.setPen(Qt::NoPen);
    const QColor accent = palette().color(QPalette::Highlight);
    QColor nodeColor = secondary;
    // Lines run to the nodes' centres, so an opaque fill is needed to hide their ends.
    nodeColor.setAlpha(255);
    for (const WorkspaceGraphNode &node : m_graph.nodes()) {
        const auto found = positions.constFind(node.id());
        if (found == positions.constEnd())
            continue;
        // The radius grows with the links and then stops: 0 links give 6, 4 give 10, and 7 or more
        // give 13.
        const double radius = double(std::min<qint64>(node.linkCount() + 6, 13));
        painter.setBrush(m_selectedID == node.id() ? accent : nodeColor);
        painter.drawEllipse(*found, radius, radius);
    }
}

void WorkspaceGraphCanvas::drawSelectionCaption(QPainter &painter, const Positions &positions) const {
    if (!m_selectedID)
        return;
    // Takes the first node with the id, the same one whose place nodePositions() kept.
    const auto node = std::find_if(m_graph.nodes().cbegin(), m_graph.nodes().cend(),
                                   [this](const WorkspaceGraphNode &n) { return n.id() == *m_selectedID; });
    if (node == m_graph.nodes().cend())
        return;
    const auto found = positions.constFind(node->id());
    if (found == positions.constEnd())
        return;
    const QFont font = CorvaneAppearance::systemFont(11);
    const QFontMetricsF metrics(font);
    // Leaves 7 px beside the text on the left and right, and 4 px above and below it.
    const QSizeF size(metrics.horizontalAdvance(node->title()) + 14, metrics.height() + 8);
    // Sits 24 px above the node's centre but no higher than 14: a node at y 100 puts it at 76, one
    // at y 30 at 14 instead of 6. Only the vertical position is limited.
    const QPointF centre(found->x(), std::max(found->y() - 24, 14.0));
    const QRectF capsule(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
    QColor material = CorvaneAppearance::controlBackground();
    material.setAlphaF(0.85f);
    QPainterPath shape;
    // A corner radius of half the height makes both ends semicircles.
    shape.addRoundedRect(capsule, size.height() / 2, size.height() / 2);
    painter.fillPath(shape, material);
    painter.setFont(font);
    painter.setPen(CorvaneAppearance::color(CorvaneAppearance::Role::ink));
    painter.drawText(capsule, Qt::AlignCenter, node->title());
}
