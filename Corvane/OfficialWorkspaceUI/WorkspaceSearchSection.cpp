/*
 * Shows the search field and the results for a query, while the searching itself is left to the
 * owner. Typing, Return and the clear action go out as signals; the owner answers with showSearch,
 * which brings field, clear action, caption and result area into line with the query it passes.
 * The frame around the field is a widget of its own, because it draws the border and focus ring
 * that the frameless, transparent field does not.
 */
#include "OfficialWorkspaceUI/WorkspaceSearchSection.h"

#include "OfficialWorkspaceUI/KnowledgeWorkspaceModel.h"
#include "OfficialWorkspaceUI/WorkspaceResultArea.h"
#include "OfficialWorkspaceUI/WorkspaceSectionHeader.h"
#include "OfficialWorkspaceUI/WorkspaceSymbol.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/FocusRing.h"
#include "appearance/SystemImage.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using Role = CorvaneAppearance::Role;

QString kesto(const char *text) {
    return KnowledgeWorkspaceModel::kesto(text);
}

// The 42 px frame of the search field: shell inside, a line around, and the focus ring while
// the field inside holds focus reached by the keyboard.
class SearchFieldFrame : public QWidget {
public:
    using QWidget::QWidget;
    // The frame keeps a plain pointer to the field and watches its events. In this section the
    // field is a child of the frame, so the two live and die together.
    void setField(QLineEdit *field) {
        m_field = field;
        field->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A 1 px line is centred on its path, so the path is moved in by half a pixel. The line
        // then fills whole pixels and is not cut off at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(shape, CorvaneAppearance::color(Role::shell));
        painter.setPen(QPen(CorvaneAppearance::color(Role::line), 1));
        painter.drawPath(shape);
        FocusRing::paintIfShown(painter, QRectF(rect()), 6, m_field);
    }
    // Focus changes happen in the field, which would not repaint the frame by itself; without this
    // update the ring would appear or vanish late. The event is passed on to the base class, so
    // the field still handles it.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        return QWidget::eventFilter(watched, event);
    }

private:
    QLineEdit *m_field = nullptr;
};

} // namespace

WorkspaceSearchSection::WorkspaceSearchSection(QWidget *parent) : QWidget(parent) {
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new WorkspaceSectionHeader(
        kesto("Search"), kesto("Find words, titles, tags, and paths across your workspace."), 20, this));

    auto *frame = new SearchFieldFrame(this);
    frame->setFixedHeight(42);
    auto *fieldRow = new QHBoxLayout(frame);
    fieldRow->setContentsMargins(14, 0, 14, 0);
    fieldRow->setSpacing(10);
    fieldRow->addWidget(new WorkspaceSymbol(QStringLiteral("magnifyingglass"), Role::muted, 15, frame));
    m_field = new QLineEdit(frame);
    m_field->setObjectName(QStringLiteral("workspaceSearchField"));
    frame->setField(m_field);
    // The full height of the frame, so the frame's ring runs across the field it stands for.
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_field->setFrame(false);
    m_field->setPlaceholderText(kesto("Search content, title:, tag:, or path:"));
    m_field->setAccessibleName(kesto("Search workspace"));
    m_field->setFont(CorvaneAppearance::systemFont(13));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_clear = m_field->addAction(SystemImage::icon(QStringLiteral("xmark.circle.fill"), Role::muted),
                                 QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("workspaceClearSearchAction"));
    m_clear->setText(kesto("Clear search"));
    m_clear->setToolTip(kesto("Clear search"));
    m_clear->setVisible(false);
    // The action just reports the wish to clear. The text stays in the field until the owner calls
    // showSearch with an empty query.
    connect(m_clear, &QAction::triggered, this, &WorkspaceSearchSection::clearRequested);
    connect(m_field, &QLineEdit::textChanged, this, &WorkspaceSearchSection::queryEdited);
    connect(m_field, &QLineEdit::returnPressed, this, &WorkspaceSearchSection::submitted);
    fieldRow->addWidget(m_field, 1);
    stack->addWidget(frame);
    stack->addSpacing(22);

    m_results = new WorkspaceResultArea(QStringLiteral("workspaceSearchCaption"), QStringLiteral("workspaceSearchList"),
                                        kesto("Search"), this);
    stack->addWidget(m_results, 1);

    // The field draws through its palette: give it the roles, now and on every appearance change.
    applyRoles();
    connect(&CorvaneAppearance::shared(), &CorvaneAppearance::changed, this, &WorkspaceSearchSection::applyRoles);
}

// Starts from the field's current palette and replaces two colours, so the rest is kept. The
// constructor may call it only once m_field exists.
void WorkspaceSearchSection::applyRoles() {
    QPalette field = m_field->palette();
    field.setColor(QPalette::Text, CorvaneAppearance::color(Role::ink));
    field.setColor(QPalette::PlaceholderText, CorvaneAppearance::color(Role::muted));
    m_field->setPalette(field);
}

void WorkspaceSearchSection::focusField() {
    m_field->setFocus(Qt::OtherFocusReason);
}

void WorkspaceSearchSection::showSearch(const QString &query, const QList<WorkspaceSearchResult> &results) {
    // The usual call comes while the user types and the field already holds the query. Setting the
    // text again would move the cursor to the end and drop the undo history, so it is skipped.
    if (m_field->text() != query) {
        // textChanged is wired to queryEdited, so without the blocker a query set by the owner
        // would come back to it as an edit.
        const QSignalBlocker blocker(m_field);
        m_field->setText(query);
    }
    // The clear action looks at the raw query, the results at the trimmed one. For a query of two
    // spaces the action is shown, as there is text to clear, while the caption and message are
    // those of an empty search.
    m_clear->setVisible(!query.isEmpty());
    const bool blank = query.trimmed().isEmpty();
    m_results->setCaption(blank
                              ? kesto("SEARCH YOUR WORKSPACE")
                              : KnowledgeWorkspaceModel::localizedCount(results.size(), "%lld match", "%lld matches"));
    // Rows are shown just for a real query with matches. A blank query gives the prompt to search,
    // whatever results were passed, and a real query without matches gives the caption for 0 and
    // "No matches found".
    if (!blank && !results.isEmpty()) {
        m_results->showItems(
            results, [](const WorkspaceSearchResult &result) { return result.document(); },
            [](const WorkspaceSearchResult &result) { return result.snippet(); });
        return;
    }
    m_results->showMessage(blank ? kesto("Search your documents") : kesto("No matches found"),
                           blank ? kesto("Try a word or a filter such as title:, tag:, or path:.")
                                 : kesto("Try another search term or filter."));
}
