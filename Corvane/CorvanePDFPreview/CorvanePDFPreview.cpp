/*
 * Builds the preview's widgets once, then keeps them in step with the model from a single place. A
 * button or picker calls the model, the model emits changed(), and refresh() reads the state back
 * into every control, so no handler here updates a label or a page by itself. The content stack
 * holds a loading view and a failure view for the preview's whole life, while the document area
 * comes and goes with each render. Saving leaves this path for a while: savePDF() takes the render
 * before the panel opens, and the answer arrives later in a callback that first checks that the
 * preview still exists.
 */
#include "CorvanePDFPreview/CorvanePDFPreview.h"

#include "CorvanePDFPreview/FittingPDFView.h"
#include "CorvanePDFPreview/PDFDocumentArea.h"
#include "CorvanePDFPreview/PDFOutlineButton.h"
#include "CorvanePDFPreview/PDFPrimaryButton.h"
#include "CorvanePDFPreview/PDFSymbolButton.h"
#include "CorvanePDFPreview/PDFToolbarGroup.h"
#include "appearance/CorvaneAppearance.h"
#include "appearance/PDFRoleLabel.h"
#include "appearance/Rule.h"
#include "appearance/SystemImage.h"
#include "appearance/TextButton.h"
#include "desktop/Alerts.h"
#include "desktop/FileDialogs.h"
#include "desktop/RevealInFileManager.h"
#include "foundation/UserDefaults.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Gives the free functions below the same translation context as the class. Inside the member
// functions the name tr finds the static one that Q_OBJECT declares, which uses the class name as
// its context, so both must keep the same string.
QString tr(const char *text) { return QCoreApplication::translate("CorvanePDFPreview", text); }

QString paperLabel(PDFExportPreset::Paper paper) {
    return paper == PDFExportPreset::Paper::a4 ? tr("A4") : tr("US Letter");
}

QString marginsLabel(PDFExportPreset::Margins margins) {
    return margins == PDFExportPreset::Margins::standard ? tr("Standard") : tr("Compact");
}

// One text for every count in English; a translation may add plural forms.
QString pageCountText(int count) { return QCoreApplication::translate("CorvanePDFPreview", "%n pages", nullptr, count); }

// The symbol above the failure message.
class FailureSymbol : public QWidget {
public:
    explicit FailureSymbol(QWidget *parent) : QWidget(parent) { setFixedSize(28, 28); }
    // The colour is asked for at each paint instead of being kept, so a repaint picks up whatever
    // the appearance gives at that moment.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        SystemImage::paint(painter, QStringLiteral("exclamationmark.triangle"), QRectF(rect()),
                             CorvaneAppearance::color(CorvaneAppearance::Role::ink));
    }
};

} // namespace

// The model is built from m_services, not from the parameter, which has been moved from by then.
// This relies on m_services being declared before m_model in the class. services.defaults must not
// be null, since it is dereferenced here.
CorvanePDFPreview::CorvanePDFPreview(QString title, Render render, std::function<void()> onBack, Services services,
                                     QWidget *parent)
    : QWidget(parent), m_onBack(std::move(onBack)), m_services(std::move(services)),
      m_model(new CorvanePDFPreviewModel(std::move(title), std::move(render), *m_services.defaults, this)) {
    setObjectName(QStringLiteral("corvanePDFPreview"));
    CorvaneAppearance::repaintOnChange(this);
    setFont(CorvaneAppearance::systemFont(13));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The toolbar, the preset bar and the failure view connect their buttons straight to m_model,
    // so the model has to exist before any of them is made.
    column->addWidget(makeToolbar());
    column->addWidget(new Rule(Qt::Horizontal, this));
    column->addWidget(makePresetBar());
    column->addWidget(new Rule(Qt::Horizontal, this));
    m_content = new QStackedWidget(this);
    m_content->setObjectName(QStringLiteral("pdfPreviewContent"));
    m_loading = makeLoadingView();
    m_failure = makeFailureView();
    m_content->addWidget(m_loading);
    m_content->addWidget(m_failure);
    column->addWidget(m_content, 1);

    // The shortcut acts only while the keyboard focus is on the preview or a widget inside it, so
    // Escape elsewhere in the host window keeps its own meaning.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_onBack)
            m_onBack();
    });
    connect(m_model, &CorvanePDFPreviewModel::changed, this, &CorvanePDFPreview::refresh);
    // Comes last because refresh() uses every widget pointer set above. The model has not started
    // yet, so this first pass shows the loading view and "0 / 0".
    refresh();
}

// The model is a child object, so it is deleted by the base class destructor, after the members of
// this class are gone. Its own destructor then cancels a render that is still running.
CorvanePDFPreview::~CorvanePDFPreview() = default;

// Creates Back, the paging group, the zoom group and Save in one row. The two stretches share the
// free width equally, which centres the groups between Back and Save and not on the bar itself.
// Enabled states and the counter text are left to refresh().
QWidget *CorvanePDFPreview::makeToolbar() {
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pdfPreviewToolbar"));
    bar->setFixedHeight(62);
    bar->setFont(CorvaneAppearance::systemFont(13, QFont::Medium));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(26, 0, 26, 0);

    m_back = new PDFOutlineButton(tr("Back"), QStringLiteral("arrow.left"), bar);
    m_back->setObjectName(QStringLiteral("pdfBackButton"));
    m_back->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_onBack)
            m_onBack();
    });
    row->addWidget(m_back);
    row->addStretch(1);

    auto *pages = new PDFToolbarGroup(0, bar);
    m_previous = new PDFSymbolButton(QStringLiteral("chevron.left"), {}, QSize(28, 28), pages);
    m_previous->setObjectName(QStringLiteral("pdfPreviousPage"));
    m_previous->setAccessibleName(tr("Previous page"));
    m_counter = new PDFRoleLabel({}, CorvaneAppearance::Role::ink, 13, QFont::Medium, pages);
    m_counter->setObjectName(QStringLiteral("pdfPageCounter"));
    // The minimum width and the digits of equal width keep the arrows from shifting as the numbers
    // change, say from "9 / 12" to "10 / 12".
    m_counter->setMinimumWidth(75);
    m_counter->setAlignment(Qt::AlignCenter);
    m_counter->setTabularDigits(true);
    m_next = new PDFSymbolButton(QStringLiteral("chevron.right"), {}, QSize(28, 28), pages);
    m_next->setObjectName(QStringLiteral("pdfNextPage"));
    m_next->setAccessibleName(tr("Next page"));
    pages->add(m_previous);
    pages->add(m_counter);
    pages->add(m_next);
    // Paging changes the model's page, not the page view. The view follows when changed() brings
    // refresh() to PDFDocumentArea::update(). The zoom buttons below take the same way.
    connect(m_previous, &QAbstractButton::clicked, m_model, &CorvanePDFPreviewModel::previousPage);
    connect(m_next, &QAbstractButton::clicked, m_model, &CorvanePDFPreviewModel::nextPage);
    row->addWidget(pages);

    auto *zoom = new PDFToolbarGroup(9, bar);
    m_zoomOut = new PDFSymbolButton(QStringLiteral("minus"), {}, QSize(26, 28), zoom);
    m_zoomOut->setObjectName(QStringLiteral("pdfZoomOut"));
    m_zoomOut->setAccessibleName(tr("Zoom out"));
    m_fit = new PDFSymbolButton({}, tr("Fit"), QSize(26, 28), zoom);
    m_fit->setObjectName(QStringLiteral("pdfFitPage"));
    m_fit->setAccessibleName(tr("Fit"));
    m_fit->setToolTip(tr("Fit page"));
    m_zoomIn = new PDFSymbolButton(QStringLiteral("plus"), {}, QSize(26, 28), zoom);
    m_zoomIn->setObjectName(QStringLiteral("pdfZoomIn"));
    m_zoomIn->setAccessibleName(tr("Zoom in"));
    zoom->add(m_zoomOut);
    zoom->add(m_fit);
    zoom->add(m_zoomIn);
    connect(m_zoomOut, &QAbstractButton::clicked, m_model, &CorvanePDFPreviewModel::zoomOut);
    connect(m_fit, &QAbstractButton::clicked, m_model, &CorvanePDFPreviewModel::fitPage);
    connect(m_zoomIn, &QAbstractButton::clicked, m_model, &CorvanePDFPreviewModel::zoomIn);
    row->addWidget(zoom);
    row->addStretch(1);

    m_save = new PDFPrimaryButton(tr("Save PDF"), QStringLiteral("square.and.arrow.down"), 34, bar);
    m_save->setObjectName(QStringLiteral("pdfSaveButton"));
    m_save->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_save, &QAbstractButton::clicked, this, &CorvanePDFPreview::savePDF);
    row->addWidget(m_save);
    return bar;
}

QWidget *CorvanePDFPreview::makePresetBar() {
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pdfPresetBar"));
    bar->setFont(CorvaneAppearance::systemFont(13));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(26, 8, 26, 8);
    row->setSpacing(16);

    // Makes one label and combo box pair and hands the box back through the reference, which is
    // how m_paper and m_margins get set. The captured locals are used only during this call, so
    // capturing by reference is fine.
    auto picker = [&](const QString &label, const QString &name, QComboBox *&combo) {
        auto *pair = new QHBoxLayout;
        pair->setSpacing(8);
        auto *text = new PDFRoleLabel(label, CorvaneAppearance::Role::ink, 13, QFont::Normal, bar);
        combo = new QComboBox(bar);
        combo->setObjectName(name);
        combo->setAccessibleName(label);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Ties the label to its box, so a mnemonic in a translated label would move the focus
        // there.
        text->setBuddy(combo);
        pair->addWidget(text);
        pair->addWidget(combo);
        row->addLayout(pair);
    };
    picker(tr("Paper"), QStringLiteral("pdfPaperPicker"), m_paper);
    // Each item carries its enum value as data. Both directions go through that value, here to the
    // model and in refresh() through findData(), so the order of the list need not follow the
    // enum.
    for (PDFExportPreset::Paper paper : PDFExportPreset::allPapers)
        m_paper->addItem(paperLabel(paper), int(paper));
    picker(tr("Margins"), QStringLiteral("pdfMarginsPicker"), m_margins);
    for (PDFExportPreset::Margins margins : PDFExportPreset::allMargins)
        m_margins->addItem(marginsLabel(margins), int(margins));
    // activated fires for a choice by the user and not for setCurrentIndex(). refresh() can
    // therefore set the boxes without starting another preset change.
    connect(m_paper, &QComboBox::activated, this, [this](int index) {
        m_model->setPaper(PDFExportPreset::Paper(m_paper->itemData(index).toInt()));
    });
    connect(m_margins, &QComboBox::activated, this, [this](int index) {
        m_model->setMargins(PDFExportPreset::Margins(m_margins->itemData(index).toInt()));
    });
    row->addSpacing(8);
    row->addStretch(1);

    m_default =
        new TextButton(tr("Use as default"), CorvaneAppearance::systemFont(13), CorvaneAppearance::Role::blue, bar);
    m_default->setObjectName(QStringLiteral("pdfDefaultPresetButton"));
    connect(m_default, &QAbstractButton::clicked, this, &CorvanePDFPreview::storeDefaultPreset);
    row->addWidget(m_default);
    return bar;
}

QWidget *CorvanePDFPreview::makeLoadingView() {
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("pdfPreviewLoading"));
    auto *column = new QVBoxLayout(view);
    column->setSpacing(12);
    column->addStretch(1);
    auto *progress = new QProgressBar(view);
    // An empty range makes the bar a busy indicator, as the progress of a render is not known.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    progress->setAccessibleName(tr("Preparing PDF preview…"));
    column->addWidget(progress, 0, Qt::AlignHCenter);
    auto *text = new PDFRoleLabel(tr("Preparing PDF preview…"), CorvaneAppearance::Role::muted, 13, QFont::Normal, view);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

QWidget *CorvanePDFPreview::makeFailureView() {
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("pdfPreviewFailure"));
    auto *column = new QVBoxLayout(view);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(new FailureSymbol(view), 0, Qt::AlignHCenter);
    auto *headline = new PDFRoleLabel(tr("Couldn’t prepare PDF"), CorvaneAppearance::Role::ink, 13, QFont::Bold, view);
    headline->setAlignment(Qt::AlignCenter);
    column->addWidget(headline, 0, Qt::AlignHCenter);
    // Stays empty until refresh() enters the failed state and fills in the message of the current
    // request.
    m_failureMessage = new PDFRoleLabel({}, CorvaneAppearance::Role::muted, 13, QFont::Normal, view);
    m_failureMessage->setObjectName(QStringLiteral("pdfFailureMessage"));
    m_failureMessage->setAlignment(Qt::AlignCenter);
    m_failureMessage->setWordWrap(true);
    // The column's whole width, so a long message wraps only where the view ends.
    column->addWidget(m_failureMessage);
    auto *retry = new QPushButton(tr("Try again"), view);
    retry->setObjectName(QStringLiteral("pdfTryAgainButton"));
    connect(retry, &QAbstractButton::clicked, m_model, &CorvanePDFPreviewModel::retry);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// Runs each time the preview is shown again, for instance after being hidden. The model ignores
// every start() after the first, so this does not render twice.
void CorvanePDFPreview::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_model->start();
}

void CorvanePDFPreview::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), CorvaneAppearance::color(CorvaneAppearance::Role::shell));
}

// Creates or removes the document area so that it exists exactly while a document shows. refresh()
// calls this on every change, so asking for the state already reached must do nothing.
void CorvanePDFPreview::showDocumentArea(bool shown) {
    if (shown == bool(m_documentArea))
        return;
    if (!shown) {
        // Gone with its document, as the view of a finished render is.
        PDFDocumentArea *area = m_documentArea;
        // The area is taken out and hidden at once but deleted later by the event loop. The
        // pointer is cleared by hand because a QPointer turns null only at the real deletion.
        // Until then the next render would find the old area and keep using it.
        m_content->removeWidget(area);
        area->hide();
        area->deleteLater();
        m_documentArea = nullptr;
        return;
    }
    // A new area per render, so its page view starts from the new document's first fit.
    m_documentArea = new PDFDocumentArea([this](qint64 page) { m_model->setPage(page); },
                                         [this](double zoom) { m_model->setZoom(zoom); }, m_content);
    // A page chosen in the area goes to the model first and comes back through refresh(), so the
    // counter and the page view agree.
    connect(m_documentArea, &PDFDocumentArea::pageChosen, m_model, [this](int page) { m_model->setPage(page); });
    connect(m_documentArea, &PDFDocumentArea::revealRequested, this, [this] {
        // The saved file is looked up at the time of the click, since a preset change may have
        // cleared it after the details were last drawn.
        if (m_model->savedURL())
            revealInFinder(*m_model->savedURL());
    });
    m_content->addWidget(m_documentArea);
}

// Copies the model's whole state into the widgets. It runs on every changed() and must stay cheap
// and repeatable: what should happen once, such as moving the focus or raising the alert, is
// guarded by its own condition.
void CorvanePDFPreview::refresh() {
    const CorvanePDFPreviewModel &model = *m_model;
    const PDFExportPreset preset = model.preset();
    const int pages = model.pageCount();
    const bool hasDocument = model.currentDocument() != nullptr;

    // Pages count from 0 in the model and from 1 on screen: page 0 of 3 reads "1 / 3", and without
    // a document the text is "0 / 0".
    m_counter->setText(QStringLiteral("%1 / %2").arg(pages > 0 ? model.page() + 1 : 0).arg(pages));
    m_previous->setEnabled(model.canGoToPreviousPage());
    m_next->setEnabled(model.canGoToNextPage());
    m_save->setEnabled(hasDocument);

    m_paper->setCurrentIndex(m_paper->findData(int(preset.paper)));
    m_margins->setCurrentIndex(m_margins->findData(int(preset.margins)));
    // The stored default is read again on each pass, so the button switches as soon as
    // storeDefaultPreset() emits changed(). With nothing stored, A4 with standard margins already
    // counts as the default and the button is disabled.
    const bool isDefault = preset == model.storedDefaultPreset();
    m_default->setText(isDefault ? tr("Default preset") : tr("Use as default"));
    m_default->setEnabled(!isDefault);

    switch (model.content()) {
    case CorvanePDFPreviewModel::Content::loading:
        showDocumentArea(false);
        m_content->setCurrentWidget(m_loading);
        break;
    case CorvanePDFPreviewModel::Content::failed:
        showDocumentArea(false);
        // The message can be dereferenced because content() answers failed only when the current
        // request has one.
        m_failureMessage->setText(*model.currentFailureMessage());
        m_content->setCurrentWidget(m_failure);
        break;
    case CorvanePDFPreviewModel::Content::showing: {
        // Noted before the area is created below, as afterwards the pointer would no longer tell a
        // first appearance from a later update.
        const bool entering = !m_documentArea;
        showDocumentArea(true);
        m_documentArea->setDetails(model.suggestedFileName(), paperLabel(preset.paper), pageCountText(pages),
                                   model.savedURL().has_value());
        m_documentArea->update(model.currentDocument(), model.page(), model.zoom(), model.fitRevision());
        m_content->setCurrentWidget(m_documentArea);
        // Save takes the focus only when a document appears. Doing so on each pass would pull the
        // focus out of the page view with every page turn or zoom step.
        if (entering && isVisible())
            m_save->setFocus(Qt::OtherFocusReason);
        break;
    }
    }

    // The error stays in the model until the alert is answered, and refresh() may run many times
    // before that. The flag keeps those passes from raising a second alert for it.
    if (model.saveError() && !m_alertShown) {
        m_alertShown = true;
        Platform::AlertRequest alert;
        alert.messageText = tr("Couldn’t save PDF");
        alert.informativeText = *model.saveError();
        alert.style = Platform::AlertRequest::Style::warning;
        // The answer can come after the preview was closed, so the callback holds a guarded
        // pointer instead of this.
        const QPointer<CorvanePDFPreview> self(this);
        m_services.alerts->present(window(), alert, [self](Platform::AlertResponse) {
            if (!self)
                return;
            self->m_alertShown = false;
            self->m_model->dismissSaveError();
        });
    }
}

// Works on a copy of the render taken before the panel opens. If the user saves an A4 render and
// switches to US Letter while the panel is up, the A4 bytes are still what gets written. The model
// then leaves the file unrecorded, because the request has moved on. Without a current render
// nothing opens.
void CorvanePDFPreview::savePDF() {
    const std::optional<CorvanePDFPreviewModel::RenderedPDF> taken = m_model->renderForSave();
    if (!taken)
        return;
    Platform::SavePanelRequest panel;
    panel.filterName = tr("PDF");
    panel.allowedExtensions = {QStringLiteral("pdf")};
    panel.suggestedName = m_model->suggestedFileName();
    panel.defaultSuffix = QStringLiteral("pdf");
    panel.directory = m_saveFolder;
    const QPointer<CorvanePDFPreview> self(this);
    // A sheet on the key window when there is one, else a free-standing panel.
    m_services.fileDialogs->chooseToSave(QApplication::activeWindow(), panel, [self, taken](std::optional<QUrl> url) {
        // No URL means no file was chosen. A URL that is not a local file is dropped as well,
        // since the writer takes a path.
        if (!self || !url || !url->isLocalFile())
            return;
        self->m_model->writeSavedPDF(*taken, url->toLocalFile());
    });
}

void CorvanePDFPreview::storeDefaultPreset() { m_model->storeDefaultPreset(); }

void CorvanePDFPreview::revealInFinder(const QUrl &file) { m_services.reveal->reveal({file}); }
