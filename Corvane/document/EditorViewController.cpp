/*
 * Builds the source pane and keeps its text view, gutter and header in step with a document model.
 * Text, file and save calls are passed on to the model; its signals come back as the owner's
 * callbacks, a repainted gutter, a cursor at the start or a brief confirmation in the window's
 * title. Split mode changes the chrome and the margins together, and the gutter is placed by hand
 * over the text. Searching works on the view's cursor, so each search carries on from the current
 * selection.
 */
#include "document/EditorViewController.h"

#include "appearance/CorvaneAppearance.h"
#include "document/DocumentModel.h"
#include "document/SourceLineGutter.h"
#include "document/SourceTextView.h"
#include "document/SplitPaneHeader.h"
#include "document/TitleFlasher.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Text inset: 22 px at each side and 23 px above and below; 51 px at each side in Split (the
// 43 px gutter plus 8). The document margin (22, scrolling with the text) gives the sides; the
// viewport's margins add the rest.
constexpr int kInset = 22;
// One pixel more than the document margin, which the viewport's margins supply.
constexpr int kVerticalInset = 23;
constexpr int kSplitInset = 51;

} // namespace

// A model made here is a child of the pane and lives as long as it does; one handed in keeps its
// own owner.
EditorViewController::EditorViewController(DocumentServices services, QWidget *parent, DocumentModel *model)
    : QWidget(parent), m_services(std::move(services)), m_model(model ? model : new DocumentModel(m_services, this)),
      m_header(new SplitPaneHeader(tr("SOURCE"), CorvaneAppearance::Role::rail, 22, this)),
      m_textView(new SourceTextView(this)), m_gutter(new SourceLineGutter(m_textView)) {
    setObjectName(QStringLiteral("editorPane"));
    // The view shows the model's text; the font and margins below apply to it.
    m_textView->setDocument(m_model->textDocument());
    m_header->setObjectName(QStringLiteral("sourceHeader"));

    m_textView->setObjectName(QStringLiteral("sourceText"));
    m_textView->setAccessibleName(tr("Markdown source"));
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setFont(CorvaneAppearance::monoFont(13));
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_textView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textView->setUndoRedoEnabled(true);
    m_textView->setBackgroundVisible(false);
    // From here on the view's document is the model's own, so this margin, like the undo setting
    // above, is applied to that shared document and must come after setDocument().
    m_textView->document()->setDocumentMargin(kInset);

    m_gutter->setObjectName(QStringLiteral("sourceGutter"));
    m_gutter->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_textView, 1);

    QTextDocument *document = m_textView->document();
    connect(document, &QTextDocument::contentsChange, m_gutter, qOverload<>(&QWidget::update));
    connect(document, &QTextDocument::blockCountChanged, m_gutter, qOverload<>(&QWidget::update));
    // The callback is looked up at each signal, so the owner may set or replace it after
    // construction. Calling an empty std::function would throw, hence the check.
    connect(m_model, &DocumentModel::textEdited, this, [this] {
        if (onTextChange)
            onTextChange();
    });
    connect(m_model, &DocumentModel::textReplaced, this, [this] {
        // A new text is read from its start, as the view's own setPlainText() would show it.
        m_textView->moveCursor(QTextCursor::Start);
        m_gutter->update();
    });
    connect(m_model, &DocumentModel::urlChanged, this, [this](const std::optional<QUrl> &url) {
        if (onURLChange)
            onURLChange(url);
    });
    connect(m_model, &DocumentModel::modifiedChanged, this, &EditorViewController::modificationChanged);
    connect(m_model, &DocumentModel::savedInPlace, this, [this] {
        // window() returns the pane itself when it has no window around it; there is then no title
        // to flash.
        if (QWidget *w = window(); w && w != this)
            TitleFlasher::forWindow(w)->flash(tr("✓ Saved"));
    });
    connect(&CorvaneAppearance::shared(), &CorvaneAppearance::changed, this, &EditorViewController::applyColors);
    // The signal above reports later changes only, so the first colours are applied here.
    applyColors();
    applyInsets();
}

// Deleting the view also takes it off the pane's list of children, so QWidget's own cleanup does
// not delete it again.
EditorViewController::~EditorViewController() {
    // The view goes before a model of the editor's own, whose document it shows.
    delete m_textView;
}

void EditorViewController::applyColors() {
    QPalette palette = m_textView->palette();
    const QColor rail = CorvaneAppearance::color(CorvaneAppearance::Role::rail);
    const QColor ink = CorvaneAppearance::color(CorvaneAppearance::Role::ink);
    palette.setColor(QPalette::Base, rail);
    palette.setColor(QPalette::Window, rail);
    palette.setColor(QPalette::Text, ink);
    m_textView->setPalette(palette);
    m_textView->viewport()->setAutoFillBackground(true);
    m_textView->setAutoFillBackground(true);
    m_gutter->update();
    m_header->update();
}

void EditorViewController::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeGutter();
}

// The gutter is not in the layout, so its height has to follow the text view here, after a resize
// and after a change of insets.
void EditorViewController::placeGutter() {
    m_gutter->setGeometry(0, 0, SourceLineGutter::gutterWidth, m_textView->height());
    m_gutter->raise();
    m_gutter->update();
}

// Computes only what the document margin of 22 does not already give: in Split 51 - 22 = 29 at the
// sides, otherwise 0, and 23 - 22 = 1 vertically.
void EditorViewController::applyInsets() {
    const int side = (m_splitChrome ? kSplitInset : kInset) - kInset;
    m_textView->setTextMargins(side, kVerticalInset - kInset);
    placeGutter();
}

// Going through fromText() keeps the first line ending found in the text for saving, without a
// byte-order mark.
void EditorViewController::setText(const QString &text) { setDocumentText(DocumentText::fromText(text)); }

void EditorViewController::setDocumentText(const DocumentText &document) { m_model->setDocumentText(document); }

QString EditorViewController::text() const { return m_model->text(); }

QByteArray EditorViewController::fileBytes() const { return m_model->fileBytes(); }

const std::optional<QUrl> &EditorViewController::currentURL() const { return m_model->url(); }

const std::optional<QUrl> &EditorViewController::securityScopedURL() const { return m_model->accessedURL(); }

void EditorViewController::setURL(const std::optional<QUrl> &url) { m_model->setURL(url); }

// The flag is set first because applyInsets() reads it to choose the side margin.
void EditorViewController::setSplitChrome(bool split) {
    m_splitChrome = split;
    m_header->setShown(split);
    m_gutter->setVisible(split);
    applyInsets();
}

bool EditorViewController::isModified() const { return m_model->isModified(); }

void EditorViewController::saveFile(std::function<void(bool)> completion) {
    QWidget *w = window();
    // A pane that is its own window passes null, so the model gets a window only when the pane
    // sits inside one.
    m_model->save(w != this ? w : nullptr, std::move(completion));
}

void EditorViewController::saveAs(std::function<void(bool)> completion) { m_model->saveAs(std::move(completion)); }

void EditorViewController::saveAs(const QString &path) { m_model->saveAs(path); }

void EditorViewController::showFindPanel() {
    Platform::AlertRequest request;
    request.messageText = tr("Find in Source");
    request.informativeText = tr("Enter text to find in the Markdown source.");
    request.style = Platform::AlertRequest::Style::informational;
    request.modality = Platform::AlertRequest::Modality::application;
    request.buttons = {{tr("Find"), Platform::AlertButton::Role::accept}, {tr("Cancel"), Platform::AlertButton::Role::reject}};
    request.textField = Platform::AlertTextField{QSize(260, 24), QString()};
    // The answer can arrive after the pane is gone, and the guarded pointer then drops it. Cancel
    // and an empty field start no search, so neither beeps.
    const QPointer<EditorViewController> self(this);
    m_services.alerts->present(nullptr, request, [self](Platform::AlertResponse response) {
        if (self && response.button == 0 && !response.fieldText.isEmpty())
            self->find(response.fieldText);
    });
}

// Starts at the end of the selection, or at the cursor when nothing is selected, so repeating a
// search moves on. In "ab ab" with the cursor at 0, "ab" is found at 0 to 2, then at 3 to 5; the
// next search from 5 finds nothing and wraps to 0 to 2.
bool EditorViewController::find(const QString &needle) {
    QTextDocument *document = m_textView->document();
    const QTextCursor selection = m_textView->textCursor();
    QTextCursor match = document->find(needle, selection.selectionEnd());
    // The second pass covers the whole text, so a sole match that is already selected is found
    // again and counts as a success.
    if (match.isNull())
        match = document->find(needle, 0);
    // Nothing has touched the view yet, so a failed search leaves the selection and the scroll
    // position as they were.
    if (match.isNull()) {
        m_services.beep->beep();
        return false;
    }
    // Setting the found cursor selects the match, which is also where the next search will
    // continue.
    m_textView->setTextCursor(match);
    m_textView->ensureCursorVisible();
    m_textView->setFocus();
    return true;
}
