/*
 * Lays out the export details in one column, with a saved section below them that starts hidden.
 * The reveal button is not part of the panel; an empty widget only keeps its place.
 * PDFDocumentArea gives that widget its size, calls setSaved(), and then reads revealButtonSlot()
 * to put its own button there.
 */
#include "CorvanePDFPreview/PDFExportDetailsPanel.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/PDFRoleLabel.h"
#include "appearance/Rule.h"
#include "appearance/SystemImage.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {


// Takes over value, which is created without a parent, by making it a child of the new row. The
// stretch between the two labels pushes the value to the right edge.
QWidget *row(const QString &name, PDFRoleLabel *value, QWidget *parent) {
    auto *widget = new QWidget(parent);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PDFRoleLabel(name, CorvaneAppearance::Role::muted, 13, QFont::Normal, widget));
    layout->addStretch(1);
    value->setParent(widget);
    layout->addWidget(value);
    return widget;
}

// "PDF saved" after its check mark, in the status colour.
class SavedMark : public QWidget {
public:
    explicit SavedMark(QWidget *parent) : QWidget(parent) {
        QFont f = font();
        f.setPixelSize(13);
        setFont(f);
        setFixedHeight(20);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const QColor colour = CorvaneAppearance::color(CorvaneAppearance::Role::status);
        // The 14 px mark sits 3 px down, which centres it in the fixed height of 20. The text
        // starts at x = 20, leaving a gap of 6 px.
        SystemImage::paint(painter, QStringLiteral("checkmark.circle.fill"), QRectF(0, 3, 14, 14), colour);
        painter.setPen(colour);
        painter.setFont(font());
        painter.drawText(QRectF(20, 0, width() - 20, height()), Qt::AlignLeft | Qt::AlignVCenter, tr("PDF saved"));
    }
};

} // namespace

PDFExportDetailsPanel::PDFExportDetailsPanel(QWidget *parent)
    : QWidget(parent), m_fileName(new PDFRoleLabel({}, CorvaneAppearance::Role::ink, 24)),
      m_paper(new PDFRoleLabel({}, CorvaneAppearance::Role::ink, 13, QFont::DemiBold)),
      m_length(new PDFRoleLabel({}, CorvaneAppearance::Role::ink, 13, QFont::DemiBold)), m_savedRow(new QWidget(this)),
      m_revealSlot(new QWidget) {
    setObjectName(QStringLiteral("pdfExportDetails"));
    // Applies to the panel's children too, so mouse input over the panel reaches the page view
    // that lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 48, 79, 0);
    layout->setSpacing(0);

    layout->addWidget(new PDFRoleLabel(tr("EXPORT DETAILS"), CorvaneAppearance::Role::muted, 10, QFont::DemiBold, this));
    layout->addSpacing(16);
    m_fileName->setParent(this);
    m_fileName->setFont(CorvaneAppearance::displayFont(24));
    m_fileName->setWordWrap(true);
    m_fileName->setMaximumLines(2);
    m_fileName->setObjectName(QStringLiteral("pdfExportFileName"));
    layout->addWidget(m_fileName);
    layout->addSpacing(16);
    auto *ready = new PDFRoleLabel(tr("Your PDF is ready to save."), CorvaneAppearance::Role::muted, 13, QFont::Normal, this);
    ready->setWordWrap(true);
    layout->addWidget(ready);
    layout->addSpacing(24);
    layout->addWidget(new Rule(Qt::Horizontal, this));
    layout->addSpacing(24);
    layout->addWidget(row(tr("Paper"), m_paper, this));
    layout->addSpacing(20);
    layout->addWidget(row(tr("Length"), m_length, this));

    auto *saved = new QVBoxLayout(m_savedRow);
    // The 28 px gap above the saved section is a margin inside the row, so it disappears along
    // with the row when that is hidden.
    saved->setContentsMargins(0, 28, 0, 0);
    saved->setSpacing(8);
    saved->addWidget(new SavedMark(m_savedRow));
    m_revealSlot->setParent(m_savedRow);
    saved->addWidget(m_revealSlot, 0, Qt::AlignLeft);
    layout->addWidget(m_savedRow);
    // An explicitly hidden child stays hidden when the panel is shown, until setSaved(true).
    m_savedRow->hide();
    // Takes up the spare height, keeping the column at the top of a tall panel.
    layout->addStretch(1);
}

void PDFExportDetailsPanel::setFileName(const QString &name) { m_fileName->setText(name); }
void PDFExportDetailsPanel::setPaper(const QString &paper) { m_paper->setText(paper); }
void PDFExportDetailsPanel::setLength(const QString &length) { m_length->setText(length); }

void PDFExportDetailsPanel::setSaved(bool saved) {
    m_savedRow->setVisible(saved);
    // Applies a pending layout change now instead of on a later turn of the event loop, because
    // the caller reads the slot's position straight afterwards.
    if (layout())
        layout()->activate();
}

void PDFExportDetailsPanel::setRevealButtonSize(QSize size) { m_revealSlot->setFixedSize(size); }

QRect PDFExportDetailsPanel::revealButtonSlot() const {
    // isVisibleTo() asks whether the row would show if the panel did, so the slot can be read
    // before the window is on screen.
    if (!m_savedRow->isVisibleTo(this))
        return {};
    // The slot is nested in the saved row, so its origin is mapped up to the panel's coordinates.
    return QRect(m_revealSlot->mapTo(this, QPoint(0, 0)), m_revealSlot->size());
}
