/*
 * Builds the contents column once, then keeps it in step with the shared window state. A changed
 * signal leads to refresh, which rebuilds the rows only if the heading list differs and otherwise
 * updates checks, placeholder and footer. A clicked row hands its heading to the pick callback and
 * refreshes, so the checks follow the stored selection and not the click. Colours of the
 * custom-painted parts are resolved while painting.
 */
#include "ReaderOutline.h"

#include "DocumentLook.h"
#include "ReaderChromeButton.h"
#include "ReaderControls.h"
#include "SystemImage.h"
#include "ReaderOutlineRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using Role = CorvaneAppearance::Role;

namespace {

// A label whose colour is a role, resolved when it paints.
class RoleLabel : public QLabel {
public:
    RoleLabel(const QString &text, Role role, const QFont &font, QWidget *parent) : QLabel(text, parent), m_role(role) {
        setFont(font);
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, CorvaneAppearance::color(m_role));
        // Set only on a difference: a palette change asks for another paint, and that next paint
        // finds the palettes equal, which ends the cycle.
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
    // The temporary painter is destroyed at the end of the statement, so painting is finished
    // before the handler returns.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), CorvaneAppearance::color(Role::line)); }
};

} // namespace

// Both callbacks must be callable, since the click handlers run them without a check.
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
    auto *closeButton = new ReaderChromeButton(QStringLiteral("sidebar.left"), QString(), ReaderChromeButton::Style::plain,
                                               Role::muted, QSize(26, 26), this);
    closeButton->setObjectName(QStringLiteral("hideContents"));
    closeButton->setToolTip(tr("Hide contents"));
    // The button has no text to take a name from, so it is named here.
    closeButton->setAccessibleName(tr("Hide contents"));
    connect(closeButton, &QAbstractButton::clicked, this, [close] { close(); });
    header->addWidget(closeButton);
    column->addLayout(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("outlineScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The list takes the viewport's width; with the horizontal bar off, long titles have to wrap
    // or be elided by the rows.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column's rail shows through the list.
    QPalette clear = m_scroll->palette();
    // Set before the list is created and inherited by it. QScrollArea::setWidget turns on
    // background filling for its widget, so the Window colour itself has to be transparent.
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    m_scroll->setPalette(clear);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget(m_scroll);
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(4);
    m_placeholder = new RoleLabel(tr("Headings in this document appear here."), Role::muted,
                                  DocumentLook::systemFont(13), m_list);
    m_placeholder->setObjectName(QStringLiteral("outlinePlaceholder"));
    m_placeholder->setWordWrap(true);
    m_placeholder->setContentsMargins(10, 0, 10, 0);
    // The placeholder stays at index 0 and the stretch stays last; rebuildRows relies on this when
    // it inserts rows between them. The stretch keeps a short list at the top.
    m_listLayout->addWidget(m_placeholder);
    m_listLayout->addStretch();
    m_scroll->setWidget(m_list);
    column->addWidget(m_scroll, 1);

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
    documentKind->setContentsMargins(26, 0, 0, 0);
    footer->addWidget(documentKind);
    column->addLayout(footer);
    m_footerKind = documentKind;

    // Connected last, as refresh touches the placeholder and the footer label, which must exist by
    // then. The direct call after it shows the state that was set before this column was
    // listening.
    connect(controls, &ReaderControls::changed, this, &ReaderOutline::refresh);
    refresh();
}

QString ReaderOutline::footerText() const { return m_footerText->text(); }

// Replaces the rows with one per heading, in list order. Checks are not set here; refresh does
// that right afterwards.
void ReaderOutline::rebuildRows() {
    // Deleted later because a rebuild can run inside a row's own clicked signal, when the pick
    // callback changes the headings. Until then the old rows stay in the layout, behind the new
    // ones.
    for (ReaderOutlineRow *row : m_rows)
        row->deleteLater();
    m_rows.clear();
    // This copy is what refresh compares against to decide on the next rebuild.
    m_shownHeadings = m_controls->headings();
    int index = 1; // after the placeholder
    for (const ReaderHeading &heading : m_shownHeadings) {
        auto *row = new ReaderOutlineRow(heading, m_list);
        row->setObjectName(QStringLiteral("outlineRow"));
        // The heading is captured by value, so it stays valid even if the pick callback causes
        // m_shownHeadings to be replaced.
        connect(row, &QAbstractButton::clicked, this, [this, heading] {
            m_pick(heading);
            // Clicking the selected row again unchecks it, and storing the same selection emits no
            // signal; this call puts the check back.
            refresh();
        });
        // Two headings land at 1 and 2, pushing the stretch further down.
        m_listLayout->insertWidget(index++, row);
        m_rows.append(row);
    }
}

void ReaderOutline::refresh() {
    // The QPointer turns null once the controls are destroyed.
    if (!m_controls)
        return;
    // With no headings at the start both lists are empty and nothing is built.
    if (m_controls->headings() != m_shownHeadings)
        rebuildRows();
    m_placeholder->setVisible(m_controls->headings().isEmpty());
    const std::optional<QString> &selected = m_controls->selectedHeading();
    // Matched by id, not by title. Without a selection, or with an id not in the list, no row is
    // checked.
    for (ReaderOutlineRow *row : m_rows)
        row->setChecked(selected && *selected == row->heading().id);
    m_footerText->setText(m_controls->fileIsLocal() ? tr("Local file") : tr("Unsaved document"));
}

void ReaderOutline::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), CorvaneAppearance::color(Role::rail));
    // Drawn over the rail in the last pixel column: at a width of 255 that is x = 254.
    painter.fillRect(QRectF(width() - 1, 0, 1, height()), CorvaneAppearance::color(Role::line));
}
