/*
 * Runs the source pane: it loads text into the editor, reports edits, and writes the text back to
 * its file. The editor widget holds the live text, while m_format remembers the byte-order mark
 * and line ending, and fileBytes() joins the two for every save. Qt's modified flag on the text
 * document is the one record of unsaved edits, cleared after loading and after a successful write.
 * File changes go through setURL(), which also moves the file access held from the bookmark
 * service.
 */
#include "EditorViewController.h"

#include "AtomicFileWriter.h"
#include "CorvaneAppearance.h"
#include "CorvaneError.h"
#include "RecentMarkdownStore.h"
#include "SourceLineGutter.h"
#include "SourceTextView.h"
#include "SplitPaneHeader.h"
#include "TitleFlasher.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Text inset: 23 px on every side, 51 px from the left in Split (the 43 px gutter plus 8).
constexpr int kInset = 23;
constexpr int kSplitLeftInset = 51;

} // namespace

EditorViewController::EditorViewController(QWidget *parent) : EditorViewController(DocumentServices{}, parent) {}

// The gutter is constructed from the text view, so m_textView must stay declared before m_gutter.
EditorViewController::EditorViewController(DocumentServices services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)),
      m_header(new SplitPaneHeader(tr("SOURCE"), CorvaneAppearance::Role::rail, 22, this)),
      m_textView(new SourceTextView(this)), m_gutter(new SourceLineGutter(m_textView)) {
    setObjectName(QStringLiteral("editorPane"));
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
    m_textView->document()->setDocumentMargin(kInset);

    m_gutter->setObjectName(QStringLiteral("sourceGutter"));
    m_gutter->hide();

    // The layout manages only the header and the text view; the gutter gets its geometry from
    // placeGutter().
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_textView, 1);

    QTextDocument *document = m_textView->document();
    // The gutter is repainted for every change, but onTextChange is skipped while
    // setDocumentText() fills the editor and for signals that neither remove nor add characters.
    connect(document, &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        m_gutter->update();
        if (m_settingText || (removed == 0 && added == 0))
            return;
        if (onTextChange)
            onTextChange();
    });
    connect(document, &QTextDocument::modificationChanged, this, &EditorViewController::modificationChanged);
    connect(document, &QTextDocument::blockCountChanged, m_gutter, qOverload<>(&QWidget::update));
    connect(&CorvaneAppearance::shared(), &CorvaneAppearance::changed, this, &EditorViewController::applyColors);
    applyColors();
    applyInsets();
}

// Ends the access that setURL() started, if one is still held.
EditorViewController::~EditorViewController() {
    if (m_securityScopedURL)
        m_services.bookmarks->stopAccessing(*m_securityScopedURL);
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

// The gutter's height is copied from the text view, so it has to be set again after each resize.
void EditorViewController::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeGutter();
}

void EditorViewController::placeGutter() {
    m_gutter->setGeometry(0, 0, SourceLineGutter::gutterWidth, m_textView->height());
    m_gutter->raise();
    m_gutter->update();
}

// In Split the extra left margin is 51 − 23 = 28 px, which together with the document margin makes
// 51; otherwise it is 0 and the text starts at 23.
void EditorViewController::applyInsets() {
    // The document margin gives the 23 px on every side; Split moves the viewport right so the
    // text starts 51 px from the left, beside the gutter.
    m_textView->setLeftMargin(m_splitChrome ? kSplitLeftInset - kInset : 0);
    placeGutter();
}

void EditorViewController::setText(const QString &text) { setDocumentText(DocumentText::fromText(text)); }

void EditorViewController::setDocumentText(const DocumentText &document) {
    // Only the mark and line ending of m_format matter from here on: its text is not updated by
    // edits, so current text must come from text().
    m_format = document;
    // The flag must surround setPlainText(), whose change signal arrives during the call and would
    // otherwise be reported as a user edit.
    m_settingText = true;
    m_textView->setPlainText(document.text());
    m_settingText = false;
    m_textView->document()->setModified(false);
    m_gutter->update();
}

QString EditorViewController::text() const { return m_textView->text(); }

QByteArray EditorViewController::fileBytes() const { return m_format.encode(text()); }

void EditorViewController::setURL(const std::optional<QUrl> &url) {
    // The access moves with the file: the old one ends before the new one starts.
    if (m_securityScopedURL)
        m_services.bookmarks->stopAccessing(*m_securityScopedURL);
    // Cleared before the new start, so that when startAccessing() refuses, no access is recorded
    // and none is stopped later. m_currentURL is set either way, so the file remains the save
    // target.
    m_securityScopedURL.reset();
    m_currentURL = url;
    if (url && m_services.bookmarks->startAccessing(*url))
        m_securityScopedURL = url;
    // Called last, so a listener reading currentURL() or securityScopedURL() sees the new state.
    if (onURLChange)
        onURLChange(url);
}

void EditorViewController::setSplitChrome(bool split) {
    m_splitChrome = split;
    m_header->setShown(split);
    m_gutter->setVisible(split);
    applyInsets();
}

bool EditorViewController::isModified() const { return m_textView->document()->isModified(); }

void EditorViewController::reportSaveError(const CorvaneError &error) {
    // The error's own alert: its description is the message.
    Platform::AlertRequest request;
    request.messageText = error.errorDescription();
    request.style = Platform::AlertRequest::Style::critical;
    request.modality = Platform::AlertRequest::Modality::application;
    m_services.alerts->present(nullptr, request, {});
}

// The completion is called once the outcome is known: at once when there is a file, or after the
// panel's answer when there is none.
void EditorViewController::saveFile(std::function<void(bool)> completion) {
    if (!m_currentURL) {
        saveAs(std::move(completion));
        return;
    }
    try {
        // A CorvaneError leaves the modified flag as it was, so the text still counts as unsaved
        // after the alert.
        Platform::AtomicFileWriter::write(m_currentURL->toLocalFile(), fileBytes());
    } catch (const CorvaneError &error) {
        reportSaveError(error);
        if (completion)
            completion(false);
        return;
    }
    m_textView->document()->setModified(false);
    // window() returns this editor itself when it has no enclosing window, and then there is no
    // title to flash.
    if (QWidget *w = window(); w && w != this)
        TitleFlasher::forWindow(w)->flash(tr("✓ Saved"));
    if (completion)
        completion(true);
}

void EditorViewController::saveAs(std::function<void(bool)> completion) {
    Platform::SavePanelRequest request;
    request.filterName = tr("Markdown");
    request.allowedExtensions = {QStringLiteral("md")};
    request.suggestedName = QStringLiteral("Untitled.md");
    request.defaultSuffix = QStringLiteral("md");
    // The panel may answer after the editor is destroyed; the completion is then still called,
    // with false.
    const QPointer<EditorViewController> self(this);
    // A free-standing panel, not one on the window.
    m_services.fileDialogs->chooseToSave(nullptr, request, [self, completion](std::optional<QUrl> url) {
        bool saved = false;
        // A cancelled panel gives no URL. That case and a URL that is not a local file both report
        // false without an alert.
        if (self && url && url->isLocalFile()) {
            try {
                self->saveAs(url->toLocalFile());
                saved = true;
            } catch (const CorvaneError &error) {
                self->reportSaveError(error);
            }
        }
        if (completion)
            completion(saved);
    });
}

void EditorViewController::saveAs(const QString &path) {
    // The write comes first because it may throw: the modified flag, the URL and the recent
    // documents are touched only once the bytes are written.
    Platform::AtomicFileWriter::write(path, fileBytes());
    m_textView->document()->setModified(false);
    const QUrl url = QUrl::fromLocalFile(path);
    setURL(url);
    (m_services.recents ? *m_services.recents : RecentMarkdownStore::shared()).add(url);
}

void EditorViewController::showFindPanel() {
    Platform::AlertRequest request;
    request.messageText = tr("Find in Source");
    request.informativeText = tr("Enter text to find in the Markdown source.");
    request.style = Platform::AlertRequest::Style::informational;
    request.modality = Platform::AlertRequest::Modality::application;
    request.buttons = {{tr("Find"), Platform::AlertButton::Role::accept}, {tr("Cancel"), Platform::AlertButton::Role::reject}};
    request.textField = Platform::AlertTextField{QSize(260, 24), QString()};
    const QPointer<EditorViewController> self(this);
    m_services.alerts->present(nullptr, request, [self](Platform::AlertResponse response) {
        // Button 0 is Find, the first in request.buttons. Cancel or an empty field does nothing,
        // without a beep.
        if (self && response.button == 0 && !response.fieldText.isEmpty())
            self->find(response.fieldText);
    });
}

bool EditorViewController::find(const QString &needle) {
    QTextDocument *document = m_textView->document();
    const QTextCursor selection = m_textView->textCursor();
    // Searching from the selection's end makes repeated calls advance. In "abab" with the first
    // "ab" selected, the search starts at 2 and selects 2–4; the next call finds nothing from 4,
    // starts again at 0 and selects 0–2.
    QTextCursor match = document->find(needle, selection.selectionEnd());
    if (match.isNull())
        match = document->find(needle, 0);
    // When both searches fail, the selection and focus stay as they were.
    if (match.isNull()) {
        m_services.beep->beep();
        return false;
    }
    m_textView->setTextCursor(match);
    m_textView->ensureCursorVisible();
    m_textView->setFocus();
    return true;
}
