#pragma once

#include "workspace/WorkspaceGraph.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class WorkspaceCountCaption;
class WorkspaceGraphCanvas;

// The Graph section: its header, the count of nodes and links, the canvas and the hint below it.
class WorkspaceGraphSection : public QWidget {
    Q_OBJECT

public:
    explicit WorkspaceGraphSection(QWidget *parent = nullptr);
    WorkspaceGraphCanvas &canvas() const { return *m_canvas; }
    void showGraph(const WorkspaceGraph &graph, const std::optional<QString> &selectedID);
    void setSelectedID(const std::optional<QString> &id);

private:
    WorkspaceCountCaption *m_caption;
    WorkspaceGraphCanvas *m_canvas;
};
