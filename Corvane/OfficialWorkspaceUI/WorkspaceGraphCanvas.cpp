#include "OfficialWorkspaceUI/WorkspaceGraphCanvas.h"

#include "appearance/CorvaneAppearance.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <vector>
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
    QColor edgeColor = secondary;
    edgeColor.setAlphaF(secondary.alphaF() * 0.3f);
    const QSize area = areaSize().toSize();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (!m_graph.edges().isEmpty() && !area.isEmpty())
        painter.drawImage(QPointF(0, 0), edgeLayer(area, positions, edgeColor, ratio));

    // Each node is a stamp of its antialiased disc, made once per paint for each radius, colour
    // and quarter-pixel offset: 10,000 discs filled one by one cost more than the whole budget.
    const QColor accent = palette().color(QPalette::Highlight);
    QColor nodeColor = secondary;
    nodeColor.setAlpha(255);
    QHash<int, QImage> stamps;
    auto stamp = [&](int radius, bool selected, int fx, int fy) -> const QImage & {
        const int key = ((radius * 2 + int(selected)) * 4 + fx) * 4 + fy;
        auto found = stamps.find(key);
        if (found != stamps.end())
            return *found;
        const int side = 2 * radius + 2;
        QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter disc(&image);
        disc.setRenderHint(QPainter::Antialiasing);
        disc.setPen(Qt::NoPen);
        disc.setBrush(selected ? accent : nodeColor);
        disc.drawEllipse(QPointF(radius + fx / 4.0, radius + fy / 4.0), radius, radius);
        return *stamps.insert(key, image);
    };
    for (const WorkspaceGraphNode &node : m_graph.nodes()) {
        const auto found = positions.constFind(node.id());
        if (found == positions.constEnd())
            continue;
        const int radius = int(std::min<qint64>(std::max<qint64>(node.linkCount(), 0) + 6, 13));
        // The disc's box starts at p − ρ; its whole pixels place the stamp, its quarters pick it.
        auto split = [](double start) {
            int whole = int(std::floor(start));
            int quarter = int(std::lround((start - whole) * 4));
            if (quarter == 4) {
                ++whole;
                quarter = 0;
            }
            return std::pair{whole, quarter};
        };
        const auto [x, fx] = split(found->x() - radius);
        const auto [y, fy] = split(found->y() - radius);
        painter.drawImage(QPoint(x, y), stamp(radius, m_selectedID == node.id(), fx, fy));
    }
}

QImage WorkspaceGraphCanvas::edgeLayer(QSize area, const Positions &positions, const QColor &color, qreal ratio) const {
    // A folder of 10,000 notes has over 100,000 edges, most of them long chords: stroking them one
    // by one costs seconds. Stacking n strokes of one colour at opacity α gives that colour at
    // 1 − (1 − α)^n, so the layer sums how much of a stroke covers each device pixel and turns
    // each sum into its colour once. Lines are one point wide and antialiased as Wu draws them:
    // one walk per edge in fixed point, each step covering the pixels across the line, the two
    // at its edges in part. Coverage counts in sixteenths of a stroke.
    constexpr int units = 16;
    const int width = std::max(1, int(std::ceil(area.width() * ratio)));
    const int height = std::max(1, int(std::ceil(area.height() * ratio)));
    const int thickness = std::max(1, int(std::lround(ratio)));
    std::vector<quint16> counts(size_t(width) * size_t(height), 0);
    const auto plot = [&](int x, int y, int cover) {
        if (x < 0 || y < 0 || x >= width || y >= height || cover <= 0)
            return;
        quint16 &count = counts[size_t(y) * size_t(width) + size_t(x)];
        count = quint16(std::min(0xFFFF, count + cover));
    };
    for (const WorkspaceGraphEdge &edge : m_graph.edges()) {
        const auto source = positions.constFind(edge.sourceID());
        const auto target = positions.constFind(edge.targetID());
        if (source == positions.constEnd() || target == positions.constEnd())
            continue;
        // A point's pixel is the square right of and below it, as a crisp hairline has it.
        double x0 = (source->x() + 0.5) * ratio, y0 = (source->y() + 0.5) * ratio;
        double x1 = (target->x() + 0.5) * ratio, y1 = (target->y() + 0.5) * ratio;
        const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
        if (steep) {
            std::swap(x0, y0);
            std::swap(x1, y1);
        }
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const double gradient = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0;
        const int start = int(std::floor(x0));
        const int end = int(std::ceil(x1));
        // The line's near edge across the major axis at each step, in 1/65536 px.
        qint64 edgeAt = std::llround((y0 + gradient * (start + 0.5 - x0) - thickness / 2.0) * 65536.0);
        const qint64 step = std::llround(gradient * 65536.0);
        for (int i = start; i < end; ++i, edgeAt += step) {
            const int j = int(edgeAt >> 16);
            const int part = int((edgeAt & 0xFFFF) >> 12); // sixteenths of pixel j left uncovered
            for (int k = 0; k <= thickness; ++k) {
                const int cover = k == 0 ? units - part : k == thickness ? part : units;
                if (steep)
                    plot(j + k, i, cover);
                else
                    plot(i, j + k, cover);
            }
        }
    }
    // Opacity by coverage, up to where it no longer changes an 8-bit channel.
    std::vector<QRgb> shades(64 * units);
    const double alpha = color.alphaF();
    for (size_t n = 1; n < shades.size(); ++n) {
        QColor shade = color;
        shade.setAlphaF(float(1 - std::pow(1 - alpha, double(n) / units)));
        shades[n] = qPremultiply(shade.rgba());
    }
    QImage layer(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(layer.scanLine(y));
        const quint16 *row = counts.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            line[x] = shades[std::min<size_t>(row[x], shades.size() - 1)];
    }
    layer.setDevicePixelRatio(ratio);
    return layer;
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
