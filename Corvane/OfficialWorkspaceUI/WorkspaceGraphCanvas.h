#pragma once

#include "workspace/WorkspaceGraph.h"

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>
#include <utility>

class QPainter;

// The link graph on a circle: edges, then nodes, drawn in one pass. A click selects the nearest
// node closer than 28 px; a click on the selected node opens it. The drawing area is the widget
// less 20 px on every side; positions, clicks and the caption use the area's coordinates.
class WorkspaceGraphCanvas : public QWidget {
    Q_OBJECT

public:
    using Positions = QHash<QString, QPointF>;
    static constexpr int padding = 20;
    static constexpr double hitLimit = 28;

    explicit WorkspaceGraphCanvas(QWidget *parent = nullptr);

    void setGraph(WorkspaceGraph graph);
    const WorkspaceGraph &graph() const { return m_graph; }
    void setSelectedID(std::optional<QString> id);
    const std::optional<QString> &selectedID() const { return m_selectedID; }

    // One position per distinct id (the first node's), on a circle of radius
    // max(min(w, h) × 0.38, 40) around the area's centre, node 0 straight above it, clockwise.
    static Positions nodePositions(const WorkspaceGraph &graph, QSizeF area);
    // The node nearest to the point (ties: the first in graph order) and its distance.
    static std::optional<std::pair<qsizetype, double>> nearestNode(const WorkspaceGraph &graph, QPointF point,
                                                                   const Positions &positions);
    // A click at a point of the area.
    void handleTap(QPointF point, const Positions &positions);
    // The area's size now.
    QSizeF areaSize() const;

signals:
    // A click chose another node.
    void selectedIDChanged(const QString &id);
    void openRequested(const QUrl &url);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void drawGraph(QPainter &painter, const Positions &positions) const;
    void drawSelectionCaption(QPainter &painter, const Positions &positions) const;
    QImage edgeLayer(QSize area, const Positions &positions, const QColor &color, qreal ratio) const;

    WorkspaceGraph m_graph;
    std::optional<QString> m_selectedID;
};
