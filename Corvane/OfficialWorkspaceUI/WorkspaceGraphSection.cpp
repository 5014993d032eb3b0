/*
 * Builds the Graph section as a column and feeds it from showGraph, which writes the caption and
 * hands the same graph and selection to the canvas. The canvas takes the stretch, so extra height
 * goes to it and the caption and hint keep their own. A change of selection alone goes through
 * setSelectedID, which leaves the graph and the caption as they are.
 */
#include "OfficialWorkspaceUI/WorkspaceGraphSection.h"

#include "OfficialWorkspaceUI/KnowledgeWorkspaceModel.h"
#include "OfficialWorkspaceUI/WorkspaceCountCaption.h"
#include "OfficialWorkspaceUI/WorkspaceGraphCanvas.h"
#include "OfficialWorkspaceUI/WorkspaceLabel.h"
#include "OfficialWorkspaceUI/WorkspaceSectionHeader.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/PDFRoleLabel.h"

#include <QVBoxLayout>

namespace {
QString kesto(const char *text) {
    return KnowledgeWorkspaceModel::kesto(text);
}
} // namespace

WorkspaceGraphSection::WorkspaceGraphSection(QWidget *parent) : QWidget(parent) {
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(
        new WorkspaceSectionHeader(kesto("Graph"), kesto("Explore the connections between your documents."), 24, this));
    m_caption = new WorkspaceCountCaption(this);
    m_caption->setObjectName(QStringLiteral("workspaceGraphCaption"));
    stack->addWidget(m_caption);
    m_canvas = new WorkspaceGraphCanvas(this);
    stack->addWidget(m_canvas, 1);
    auto *hint = workspaceLabel(kesto("Click a node to select; click again to open."), CorvaneAppearance::Role::muted,
                                CorvaneAppearance::systemFont(11), this);
    hint->setContentsMargins(0, 0, 0, 20);
    stack->addWidget(hint);
}

void WorkspaceGraphSection::showGraph(const WorkspaceGraph &graph, const std::optional<QString> &selectedID) {
    QString caption = kesto("%lld nodes  ·  %lld links");
    const QString nodes = QString::number(graph.nodes().size());
    // The placeholders are filled from left to right. With 12 nodes and 30 links, "12" replaces
    // the four characters at 0 and the second search starts at 2, past the inserted number.
    const qsizetype first = caption.indexOf(QLatin1String("%lld"));
    if (first >= 0)
        caption.replace(first, 4, nodes);
    // If no first placeholder was found, first is -1 and the search starts at 0 instead of at an
    // offset that means nothing.
    const qsizetype second = caption.indexOf(QLatin1String("%lld"), first < 0 ? 0 : first + nodes.size());
    if (second >= 0)
        caption.replace(second, 4, QString::number(graph.edges().size()));
    m_caption->setText(caption);
    m_canvas->setGraph(graph);
    m_canvas->setSelectedID(selectedID);
}

void WorkspaceGraphSection::setSelectedID(const std::optional<QString> &id) {
    m_canvas->setSelectedID(id);
}
