#include "EditorViewController.h"

#include "AtomicFileWriter.h"
#include "CorvaneError.h"
#include "DocumentLook.h"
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

EditorViewController::EditorViewController(QWidget *parent) : EditorViewController(Services{}, parent) {}

EditorViewController::EditorViewController(Services services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)),
      m_header(new SplitPaneHeader(tr("SOURCE"), DocumentLook::Role::rail, 22, this)),
      m_textView(new SourceTextView(this)), m_gutter(new SourceLineGutter(m_textView)) {
    setObjectName(QStringLiteral("editorPane"));
    m_header->setObjectName(QStringLiteral("sourceHeader"));

    m_textView->setObjectName(QStringLiteral("sourceText"));
    m_textView->setAccessibleName(tr("Markdown source"));
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setFont(DocumentLook::monoFont(13));
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_textView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textView->setUndoRedoEnabled(true);
    m_textView->setBackgroundVisible(false);
    m_textView->document()->setDocumentMargin(kInset);

    m_gutter->setObjectName(QStringLiteral("sourceGutter"));
    m_gutter->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_textView, 1);

    QTextDocument *document = m_textView->document();
    connect(document, &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        m_gutter->update();
        if (m_settingText || (removed == 0 && added == 0))
            return;
        if (onTextChange)
            onTextChange();
    });
    connect(document, &QTextDocument::modificationChanged, this, &EditorViewController::modificationChanged);
    connect(document, &QTextDocument::blockCountChanged, m_gutter, qOverload<>(&QWidget::update));
    applyColors();
    applyInsets();
}

EditorViewController::~EditorViewController() = default;

void EditorViewController::applyColors() {
    QPalette palette = m_textView->palette();
    const QColor rail = DocumentLook::color(DocumentLook::Role::rail);
    const QColor ink = DocumentLook::color(DocumentLook::Role::ink);
    palette.setColor(QPalette::Base, rail);
    palette.setColor(QPalette::Window, rail);
    palette.setColor(QPalette::Text, ink);
    m_textView->setPalette(palette);
    m_textView->viewport()->setAutoFillBackground(true);
    m_textView->setAutoFillBackground(true);
    m_gutter->update();
    m_header->update();
}

void EditorViewController::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        QMetaObject::invokeMethod(this, &EditorViewController::applyColors, Qt::QueuedConnection);
    QWidget::changeEvent(event);
}

void EditorViewController::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeGutter();
}

void EditorViewController::placeGutter() {
    m_gutter->setGeometry(0, 0, SourceLineGutter::gutterWidth, m_textView->height());
    m_gutter->raise();
    m_gutter->update();
}

void EditorViewController::applyInsets() {
    // The document margin gives the 23 px on every side; Split moves the viewport right so the
    // text starts 51 px from the left, beside the gutter.
    m_textView->setLeftMargin(m_splitChrome ? kSplitLeftInset - kInset : 0);
    placeGutter();
}

void EditorViewController::setText(const QString &text) { setDocumentText(DocumentText::fromText(text)); }

void EditorViewController::setDocumentText(const DocumentText &document) {
    m_format = document;
    m_settingText = true;
    m_textView->setPlainText(document.text());
    m_settingText = false;
    m_textView->document()->setModified(false);
    m_gutter->update();
}

QString EditorViewController::text() const { return m_textView->text(); }

QByteArray EditorViewController::fileBytes() const { return m_format.encode(text()); }

void EditorViewController::setURL(const std::optional<QUrl> &url) {
    m_currentURL = url;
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
    if (m_services.showSaveError)
        m_services.showSaveError(window(), error);
}

bool EditorViewController::saveFile() {
    if (!m_currentURL)
        return saveAs();
    try {
        Platform::AtomicFileWriter::write(m_currentURL->toLocalFile(), fileBytes());
    } catch (const CorvaneError &error) {
        reportSaveError(error);
        return false;
    }
    m_textView->document()->setModified(false);
    if (QWidget *w = window(); w && w != this)
        TitleFlasher::forWindow(w)->flash(tr("✓ Saved"));
    return true;
}

bool EditorViewController::saveAs() {
    if (!m_services.chooseSaveFile)
        return false;
    const QPointer<EditorViewController> self(this);
    const std::optional<QString> path = m_services.chooseSaveFile(window());
    if (!self || !path)
        return false;
    try {
        saveAs(*path);
    } catch (const CorvaneError &error) {
        reportSaveError(error);
        return false;
    }
    return true;
}

void EditorViewController::saveAs(const QString &path) {
    Platform::AtomicFileWriter::write(path, fileBytes());
    m_textView->document()->setModified(false);
    const QUrl url = QUrl::fromLocalFile(path);
    setURL(url);
    if (m_services.addRecent)
        m_services.addRecent(url);
}

void EditorViewController::showFindPanel() {
    Platform::FindPrompt::Request request{tr("Find in Source"), tr("Enter text to find in the Markdown source."),
                                          QSize(260, 24), QString(), false};
    const QPointer<EditorViewController> self(this);
    const std::optional<QString> needle = m_services.findPrompt->ask(window(), request);
    if (self && needle && !needle->isEmpty())
        find(*needle);
}

bool EditorViewController::find(const QString &needle) {
    QTextDocument *document = m_textView->document();
    const QTextCursor selection = m_textView->textCursor();
    QTextCursor match = document->find(needle, selection.selectionEnd());
    if (match.isNull())
        match = document->find(needle, 0);
    if (match.isNull()) {
        m_services.beep->beep();
        return false;
    }
    m_textView->setTextCursor(match);
    m_textView->ensureCursorVisible();
    m_textView->setFocus();
    return true;
}
