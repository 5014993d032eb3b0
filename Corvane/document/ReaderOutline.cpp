/*
 * Shows the headings held by the controls and reports the one the user opens. Data flows one way:
 * each change signal runs refresh(), which fills the model, selects the matching row and updates
 * the placeholder and footer. A user's choice goes through open() to the pick callback, and the
 * list then takes its selection from the controls again instead of keeping its own. m_syncing
 * marks the selection changes made by this code, so that they are not taken for the user's.
 */
#include "document/ReaderOutline.h"

#include "appearance/SystemImage.h"
#include "document/DocumentLook.h"
#include "document/ReaderChromeButton.h"
#include "document/ReaderControls.h"
#include "document/ReaderOutlineDelegate.h"
#include "document/ReaderOutlineList.h"
#include "document/ReaderOutlineModel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

using Role = CorvaneAppearance::Role;

namespace {

// A label whose colour is a role, resolved when it paints.
class RoleLabel : public QLabel {
public:
    RoleLabel(const QString &text, Role role, const QFont &font, QWidget *parent) : QLabel(text, parent), m_role(role) {
        // Without this QLabel guesses the format, and a text that looks like markup would be
        // rendered as rich text.
        setTextFormat(Qt::PlainText);
        setFont(font);
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, CorvaneAppearance::color(m_role));
        // Setting a palette asks for another paint, so doing it unconditionally here would keep
        // the label repainting.
        if (p != palette())
            setPalette(p);
        QLabel::paintEvent(event);
    }

private:
    Role m_role;
};

class DriveGlyph : public QWidget {
public:
    explicit DriveGlyph(QWidget *parent) : QWidget(parent) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        SystemImage::paint(painter, QStringLiteral("internaldrive"), QRectF(rect()), CorvaneAppearance::color(Role::ink));
    }
};

class Rule : public QWidget {
public:
    explicit Rule(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), CorvaneAppearance::color(Role::line)); }
};

} // namespace

// The pick callback is stored because open() needs it later; the close callback lives only in the
// button's connection. The controls are connected last, once the widgets that refresh() touches
// exist.
ReaderOutline::ReaderOutline(ReaderControls *controls, std::function<void(const ReaderHeading &)> pick,
                             std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_controls(controls), m_pick(std::move(pick)) {
    setObjectName(QStringLiteral("readerOutline"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(17, 23, 17, 30);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(10, 0, 10, 0);
    QFont mono = CorvaneAppearance::monoFont(11);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    header->addWidget(new RoleLabel(tr("CONTENTS"), Role::muted, mono, this));
    header->addStretch();
    // With no text the size hint is the larger of icon and minimum, here 26 by 26, which gives the
    // 16 px icon a larger target.
    auto *closeButton = new ReaderChromeButton(QStringLiteral("sidebar.left"), QString(), ReaderChromeButton::Style::plain,
                                               Role::muted, QSize(26, 26), this);
    closeButton->setObjectName(QStringLiteral("hideContents"));
    closeButton->setToolTip(tr("Hide contents"));
    closeButton->setAccessibleName(tr("Hide contents"));
    connect(closeButton, &QAbstractButton::clicked, this, [close] { close(); });
    header->addWidget(closeButton);
    column->addLayout(header);

    m_placeholder = new RoleLabel(tr("Headings in this document appear here."), Role::muted,
                                  DocumentLook::systemFont(13), this);
    m_placeholder->setObjectName(QStringLiteral("outlinePlaceholder"));
    m_placeholder->setWordWrap(true);
    m_placeholder->setContentsMargins(10, 0, 10, 0);

    m_model = new ReaderOutlineModel(this);
    m_list = new ReaderOutlineList(this);
    m_list->setObjectName(QStringLiteral("outlineList"));
    m_list->setAccessibleName(tr("Contents"));
    // The view creates its selection model here, so the connection to selectionModel() below has
    // to come after this, and setting another model later would leave that connection on the old
    // one.
    m_list->setModel(m_model);
    // A view does not own its delegate; having the list as parent ties their lifetimes together.
    m_list->setItemDelegate(new ReaderOutlineDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are laid out again when the width changes (a title may take two lines), a batch at a
    // time so a long outline never holds the event loop.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setLayoutMode(QListView::Batched);
    m_list->setFocusPolicy(Qt::TabFocus);
    // The column's rail shows through the list.
    QPalette clear = m_list->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    m_list->setPalette(clear);
    m_list->setAutoFillBackground(false);
    // The viewport is a widget of its own that covers the rows' area, so it has to stop filling
    // its background as well.
    m_list->viewport()->setAutoFillBackground(false);
    connect(m_list, &QAbstractItemView::clicked, this, &ReaderOutline::open);
    connect(m_list, &QAbstractItemView::activated, this, &ReaderOutline::open);
    // The selection is the opened heading. Space and a screen reader's toggle select a row; a
    // press does too, and its click opens it on release.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                // syncSelection() changes the selection too; without this check it would open the
                // heading it has just marked.
                if (m_syncing)
                    return;
                const QModelIndexList chosen = selected.indexes();
                // No mouse button held means the keyboard or a screen reader made the choice, so
                // no click will follow to open it.
                if (!chosen.isEmpty() && QGuiApplication::mouseButtons() == Qt::NoButton) {
                    open(chosen.constLast());
                    return;
                }
                // Unselected (a toggle of the opened row, or a clear before a new row is chosen):
                // the opened heading reads as selected again once the change is over.
                QMetaObject::invokeMethod(this, &ReaderOutline::syncSelection, Qt::QueuedConnection);
            });

    auto *body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_placeholder);
    body->addWidget(m_list, 1);
    column->addLayout(body, 1);

    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(10, 0, 10, 0);
    footer->setSpacing(10);
    footer->addWidget(new Rule(this));
    auto *kind = new QHBoxLayout;
    kind->setSpacing(10);
    kind->addWidget(new DriveGlyph(this));
    m_footerText = new RoleLabel(QString(), Role::ink, DocumentLook::systemFont(13), this);
    m_footerText->setObjectName(QStringLiteral("outlineFooter"));
    kind->addWidget(m_footerText, 1);
    footer->addLayout(kind);
    auto *documentKind = new RoleLabel(tr("Markdown document"), Role::muted, DocumentLook::systemFont(12), this);
    // 16 for the drive glyph plus 10 of spacing, so this line starts under the footer text above
    // it.
    documentKind->setContentsMargins(26, 0, 0, 0);
    footer->addWidget(documentKind);
    column->addLayout(footer);
    m_footerKind = documentKind;

    connect(controls, &ReaderControls::changed, this, &ReaderOutline::refresh);
    // The signal reports only later changes, so the present state has to be read once here.
    refresh();
}

QString ReaderOutline::footerText() const { return m_footerText->text(); }

void ReaderOutline::open(const QModelIndex &index) {
    if (!index.isValid())
        return;
    // The row is only a position in the current list, so the heading itself is handed over.
    m_pick(m_model->heading(index.row()));
    // If the callback leaves the controls as they were, no change signal comes, and this puts the
    // selection back on the heading they name.
    refresh();
}

void ReaderOutline::refresh() {
    if (!m_controls)
        return;
    // The model needs the headings and the selected one before syncSelection() asks it for the
    // row.
    m_model->setHeadings(m_controls->headings());
    m_model->setSelected(m_controls->selectedHeading());
    syncSelection();
    m_placeholder->setVisible(m_controls->headings().isEmpty());
    m_footerText->setText(m_controls->fileIsLocal() ? tr("Local file") : tr("Unsaved document"));
}

void ReaderOutline::syncSelection() {
    // The selection model emits its signal during the calls below, so the flag has to stay up
    // until they return.
    m_syncing = true;
    const int row = m_model->selectedRow();
    // This changes the selection but not the current index, so keyboard navigation goes on from
    // where the user was. A row of -1 means that no listed heading is the selected one, and the
    // selection is cleared.
    if (row >= 0)
        m_list->selectionModel()->select(m_model->index(row), QItemSelectionModel::ClearAndSelect);
    else
        m_list->selectionModel()->clearSelection();
    m_syncing = false;
}

void ReaderOutline::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), CorvaneAppearance::color(Role::rail));
    // The dividing line takes the last pixel column, over the rail; at a width of 240 it is drawn
    // from x = 239.
    painter.fillRect(QRectF(width() - 1, 0, 1, height()), CorvaneAppearance::color(Role::line));
}
