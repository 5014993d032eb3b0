/*
 * Builds the pages rail and the canvas, and places the canvas's children by hand because they
 * overlap. update() passes the document, page and zoom to the rail model and the page view, while
 * setDetails() fills in the labels and the saved state. Both m_wide and m_saved feed
 * layoutCanvas(), which chooses between the details panel with its reveal button and the lone
 * saved-file button. It has to run again whenever either flag, the canvas size or the panel's text
 * changes. Choices made in the rail and on the buttons leave as signals.
 */
#include "CorvanePDFPreview/PDFDocumentArea.h"

#include "CorvanePDFPreview/FittingPDFView.h"
#include "CorvanePDFPreview/PDFDocumentView.h"
#include "CorvanePDFPreview/PDFExportDetailsPanel.h"
#include "CorvanePDFPreview/PDFOutlineButton.h"
#include "CorvanePDFPreview/PDFPagesRailDelegate.h"
#include "CorvanePDFPreview/PDFPagesRailModel.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/PDFRoleLabel.h"
#include "appearance/Rule.h"
#include "appearance/TextButton.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {


constexpr int kRailWidth = 195;
constexpr int kWidePageViewPadding = 108;
constexpr int kDetailsWidth = 352;
constexpr int kSavedButtonPadding = 16;

// The rail column's own background.
class RailColumn : public QWidget {
public:
    using QWidget::QWidget;
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), CorvaneAppearance::color(CorvaneAppearance::Role::shell));
    }
};

} // namespace

// m_canvas has to stay declared ahead of the widgets that take it as parent, since members
// initialise in declaration order. The reveal button is a child of the canvas and not of the
// details panel, because the panel lets mouse events through and a button inside it would get no
// clicks.
PDFDocumentArea::PDFDocumentArea(std::function<void(qint64)> writePage, std::function<void(double)> writeZoom,
                                 QWidget *parent)
    : QWidget(parent), m_canvas(new QWidget(this)), m_railModel(new PDFPagesRailModel(this)),
      m_rail(new QListView), m_railCount(new PDFRoleLabel({}, CorvaneAppearance::Role::muted, 11)),
      m_details(new PDFExportDetailsPanel(m_canvas)),
      m_reveal(new TextButton(tr("Show in Finder"), CorvaneAppearance::systemFont(13), CorvaneAppearance::Role::blue,
                              m_canvas)),
      m_savedFile(new PDFOutlineButton(tr("PDF saved · Show in Finder"), {}, m_canvas)) {
    setObjectName(QStringLiteral("pdfDocumentArea"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *railColumn = new RailColumn(this);
    railColumn->setFixedWidth(kRailWidth);
    auto *rail = new QVBoxLayout(railColumn);
    rail->setContentsMargins(24, 26, 24, 0);
    rail->setSpacing(16);
    auto *header = new QHBoxLayout;
    header->addWidget(new PDFRoleLabel(tr("PAGES"), CorvaneAppearance::Role::muted, 10, QFont::DemiBold, railColumn));
    header->addStretch(1);
    m_railCount->setParent(railColumn);
    m_railCount->setObjectName(QStringLiteral("pdfPagesCount"));
    header->addWidget(m_railCount);
    rail->addLayout(header);

    m_rail->setParent(railColumn);
    m_rail->setObjectName(QStringLiteral("pdfPagesRail"));
    m_rail->setAccessibleName(tr("Pages"));
    m_rail->setModel(m_railModel);
    m_rail->setItemDelegate(new PDFPagesRailDelegate(m_rail));
    // Uniform sizes: the list measures one entry and asks only visible entries for their thumbnail.
    m_rail->setUniformItemSizes(true);
    m_rail->setSpacing(9);
    m_rail->setFrameShape(QFrame::NoFrame);
    m_rail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rail->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_rail->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_rail->setSelectionMode(QAbstractItemView::NoSelection);
    m_rail->viewport()->setAutoFillBackground(false);
    m_rail->setAutoFillBackground(false);
    rail->addWidget(m_rail, 1);
    connect(m_rail, &QListView::clicked, this, [this](const QModelIndex &index) { emit pageChosen(index.row()); });
    // Activation covers the keyboard as well. One gesture, such as a double click, can raise both
    // signals, so a receiver of pageChosen has to accept the same row twice.
    connect(m_rail, &QListView::activated, this, [this](const QModelIndex &index) { emit pageChosen(index.row()); });
    layout->addWidget(railColumn);

    layout->addWidget(new Rule(Qt::Vertical, this));

    m_canvas->setObjectName(QStringLiteral("pdfCanvas"));
    // The canvas is a plain QWidget, so its background and its resizes are handled in
    // eventFilter() instead of in a subclass.
    m_canvas->installEventFilter(this);
    // The area owns this object, but the page view it makes belongs to the canvas. layoutCanvas()
    // reaches the page view through m_documentView, so it must not run before this assignment.
    m_documentView = new PDFDocumentView(std::move(writePage), std::move(writeZoom), m_canvas, this);
    // The page view is the newest child of the canvas and would otherwise lie on top of the panel
    // and the buttons.
    m_documentView->view()->lower();
    m_details->raise();
    m_reveal->setObjectName(QStringLiteral("pdfShowInFinder"));
    m_reveal->raise();
    // The panel reserves room of exactly this size, so it has to be known before the first
    // layoutCanvas() reads the slot.
    m_details->setRevealButtonSize(m_reveal->sizeHint());
    m_savedFile->setObjectName(QStringLiteral("pdfSavedFileButton"));
    m_savedFile->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_savedFile->raise();
    connect(m_reveal, &QAbstractButton::clicked, this, &PDFDocumentArea::revealRequested);
    connect(m_savedFile, &QAbstractButton::clicked, this, &PDFDocumentArea::revealRequested);
    layout->addWidget(m_canvas, 1);
    layoutCanvas();
}

PDFDocumentArea::~PDFDocumentArea() = default;

FittingPDFView *PDFDocumentArea::pageView() const { return m_documentView->view(); }

void PDFDocumentArea::update(QPdfDocument *document, qint64 page, double zoom, qint64 fitRevision) {
    // update() comes after every state change, so the model is given the document only when the
    // object differs from the one it has.
    if (m_railModel->document() != document)
        m_railModel->setDocument(document);
    // Pushed on every update because the ratio can change when the window moves to another screen.
    m_railModel->setDevicePixelRatio(devicePixelRatioF());
    m_railModel->setCurrentPage(int(page));
    m_documentView->update(document, page, zoom, fitRevision);
}

void PDFDocumentArea::setDetails(const QString &fileName, const QString &paper, const QString &pageCountText,
                                 bool saved) {
    m_railCount->setText(pageCountText);
    m_details->setFileName(fileName);
    m_details->setPaper(paper);
    m_details->setLength(pageCountText);
    if (saved != m_saved) {
        m_saved = saved;
        m_details->setSaved(saved);
    }
    // Needed even when saved is unchanged: a file name that wraps onto a second line moves the
    // slot down, and the reveal button has to follow it.
    layoutCanvas();
}

void PDFDocumentArea::resizeEvent(QResizeEvent *event) {
    // At 1180 px the area counts as wide, at 1179 px as narrow. The event filter may already have
    // laid out the canvas with the previous flag, so the layout is repeated once m_wide is
    // current.
    QWidget::resizeEvent(event);
    // The area's own width decides, not the window's.
    m_wide = width() >= wideWidth;
    layoutCanvas();
}

// Nothing is painted here, as the rail column and the canvas each fill their own background.
void PDFDocumentArea::paintEvent(QPaintEvent *) {}

bool PDFDocumentArea::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_canvas) {
        if (event->type() == QEvent::Paint) {
            QPainter painter(m_canvas);
            painter.fillRect(m_canvas->rect(), CorvaneAppearance::color(CorvaneAppearance::Role::pdfCanvas));
            // Returning true ends the canvas's own painting; its children still paint themselves
            // over the fill. A resize is passed on instead, after the layout.
            return true;
        }
        if (event->type() == QEvent::Resize)
            layoutCanvas();
    }
    return QWidget::eventFilter(watched, event);
}

void PDFDocumentArea::layoutCanvas() {
    const QRect canvas = m_canvas->rect();
    // In the wide layout the page view gives up only 108 px while the panel takes 352 px. On a
    // 1000 px canvas the view ends at 892 and the panel starts at 648, so they share 244 px.
    pageView()->setGeometry(canvas.adjusted(0, 0, m_wide ? -kWidePageViewPadding : 0, 0));
    m_details->setVisible(m_wide);
    if (m_wide) {
        m_details->setGeometry(canvas.width() - kDetailsWidth, 0, kDetailsWidth, canvas.height());
        // The order matters: the geometry is set first, then setSaved() activates the panel's
        // layout, and only then does the slot have its current position.
        m_details->setSaved(m_saved);
        const QRect slot = m_details->revealButtonSlot();
        // The slot is empty while the saved row is hidden. Otherwise it is in the panel's
        // coordinates and is moved by the panel's position, because the button is placed in the
        // canvas's.
        m_reveal->setVisible(m_saved && !slot.isEmpty());
        if (!slot.isEmpty())
            m_reveal->setGeometry(slot.translated(m_details->pos()));
    } else {
        m_reveal->hide();
    }
    const bool narrowSaved = !m_wide && m_saved;
    m_savedFile->setVisible(narrowSaved);
    // Sized from the hint and anchored to the right edge: on an 800 px canvas a 200 px wide button
    // starts at 800 - 16 - 200 = 584, 16 px from the top.
    if (narrowSaved) {
        const QSize size = m_savedFile->sizeHint();
        m_savedFile->setGeometry(canvas.width() - kSavedButtonPadding - size.width(), kSavedButtonPadding,
                                 size.width(), size.height());
    }
}
