#include "document/DocumentModel.h"

#include "document/SourceTextLayout.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/CorvaneError.h"
#include "recents/RecentMarkdownStore.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextDocument>

#include <algorithm>
#include <iterator>

namespace {

// QTextDocument takes U+FDD0 and U+FDD1 (its frame markers) and U+2029 for line breaks, so a
// text holding them keeps noncharacters absent from it in their place while it is edited.
constexpr char16_t kBreakingCharacters[DocumentModel::standInCount] = {0xFDD0, 0xFDD1, 0x2029};
constexpr char16_t kFirstStandIn = 0xFDD2;
// The range offers 30 candidates, from U+FDD2 to U+FDEF, all noncharacters in Unicode and so rare
// in real text.
constexpr char16_t kLastStandIn = 0xFDEF;

} // namespace

DocumentModel::Loaded DocumentModel::read(const QString &path) {
    // Taken before the read: a change while reading then shows as a change at the next save.
    std::optional<Platform::FileIdentity> identity = Platform::FileIdentity::of(path);
    return Loaded{DocumentText::read(path), identity};
}

DocumentModel::DocumentModel(DocumentServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_document(new QTextDocument(this)) {
    m_document->setDocumentLayout(new SourceTextLayout(m_document));
    m_document->setUndoRedoEnabled(true);
    connect(m_document, &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        // setPlainText and format-only changes are no edits.
        if (m_settingText || (removed == 0 && added == 0))
            return;
        ++m_editCount;
        emit textEdited();
    });
    connect(m_document, &QTextDocument::modificationChanged, this, &DocumentModel::modifiedChanged);
}

DocumentModel::~DocumentModel() {
    if (m_accessedURL)
        m_services.bookmarks->stopAccessing(*m_accessedURL);
}

void DocumentModel::setDocumentText(const DocumentText &text) {
    m_format = text;
    QString shown = text.text();
    std::fill(std::begin(m_standIns), std::end(m_standIns), char16_t(0));
    char16_t next = kFirstStandIn;
    for (int i = 0; i < standInCount; ++i) {
        if (!shown.contains(QChar(kBreakingCharacters[i])))
            continue;
        // Skips candidates the text already uses. If it holds U+2029 and U+FDD2, the separator is
        // stored as U+FDD3 and the real U+FDD2 stays untouched.
        while (next <= kLastStandIn && shown.contains(QChar(next)))
            ++next;
        // A text holding every noncharacter of the block keeps Qt's reading of the rest.
        if (next > kLastStandIn)
            break;
        m_standIns[i] = next++;
        shown.replace(QChar(kBreakingCharacters[i]), QChar(m_standIns[i]));
    }
    // setPlainText emits contentsChange before it returns; the flag keeps the handler from
    // counting the load as an edit.
    m_settingText = true;
    m_document->setPlainText(shown);
    m_settingText = false;
    m_document->setModified(false);
    emit textReplaced();
}

void DocumentModel::setLoaded(const Loaded &loaded, const QUrl &url) {
    setDocumentText(loaded.text);
    setURL(url);
    // Must come after setURL, which reads the identity from disk again. The one taken before the
    // read has to win, or a change made during loading would go unnoticed.
    m_identity = loaded.identity;
}

QString DocumentModel::text() const {
    // toPlainText() would turn U+2028 into a line feed and no-break spaces into spaces.
    QString text = m_document->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    for (int i = 0; i < standInCount; ++i) {
        if (m_standIns[i])
            text.replace(QChar(m_standIns[i]), QChar(kBreakingCharacters[i]));
    }
    return text;
}

void DocumentModel::setURL(const std::optional<QUrl> &url) {
    // The access moves with the file: the old one ends before the new one starts.
    if (m_accessedURL)
        m_services.bookmarks->stopAccessing(*m_accessedURL);
    m_accessedURL.reset();
    m_url = url;
    // Remembered only when access was granted, so each stopAccessing answers a successful start.
    if (url && m_services.bookmarks->startAccessing(*url))
        m_accessedURL = url;
    m_identity = url && url->isLocalFile() ? Platform::FileIdentity::of(url->toLocalFile()) : std::nullopt;
    emit urlChanged(url);
}

void DocumentModel::setTitle(const QString &title) {
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(title);
}

QString DocumentModel::folder() const {
    // A document without a local file falls back to the home folder.
    return m_url && m_url->isLocalFile() ? QFileInfo(m_url->toLocalFile()).absolutePath() : QDir::homePath();
}

bool DocumentModel::isModified() const { return m_document->isModified(); }

bool DocumentModel::changedOnDisk() const {
    if (!m_url)
        return false;
    // Both sides are optional: a file whose identity can no longer be read differs from a stored
    // one and counts as changed, while two absent identities count as equal.
    return Platform::FileIdentity::of(m_url->toLocalFile()) != m_identity;
}

void DocumentModel::reportSaveError(const CorvaneError &error) {
    // The error's own alert: its description is the message.
    Platform::AlertRequest request;
    request.messageText = error.errorDescription();
    request.style = Platform::AlertRequest::Style::critical;
    request.modality = Platform::AlertRequest::Modality::application;
    m_services.alerts->present(nullptr, request, {});
}

// A document without a URL goes to the save panel; otherwise a changed file is confirmed first and
// an unchanged one written at once. The completion is passed along to whichever path is taken.
void DocumentModel::save(QWidget *window, std::function<void(bool)> completion) {
    if (!m_url) {
        saveAs(std::move(completion));
        return;
    }
    if (changedOnDisk())
        askToOverwrite(window, std::move(completion));
    else
        writeInPlace(std::move(completion));
}

void DocumentModel::askToOverwrite(QWidget *window, std::function<void(bool)> completion) {
    Platform::AlertRequest request;
    request.messageText = tr("The file “%1” has been changed by another application.").arg(m_url->fileName());
    request.informativeText = tr("Overwriting it replaces the other application’s changes with yours.");
    request.style = Platform::AlertRequest::Style::warning;
    request.modality = window ? Platform::AlertRequest::Modality::sheet : Platform::AlertRequest::Modality::application;
    request.buttons = {{tr("Overwrite"), Platform::AlertButton::Role::destructive},
                       {tr("Cancel"), Platform::AlertButton::Role::reject}};
    // The model may be destroyed while the alert is open. The guarded pointer then reads null and
    // the completion gets false.
    const QPointer<DocumentModel> self(this);
    m_services.alerts->present(window, request, [self, completion](Platform::AlertResponse response) {
        // Button 0 is Overwrite by its place in the list above, so reordering the buttons would
        // change what this accepts.
        if (self && response.button == 0) {
            self->writeInPlace(completion);
            return;
        }
        // Cancel keeps the edits and the window.
        if (completion)
            completion(false);
    });
}

// Needs a URL to be set. When writing throws, the modified flag and the stored identity stay as
// they were, so the edits still count as unsaved.
void DocumentModel::writeInPlace(std::function<void(bool)> completion) {
    const QString path = m_url->toLocalFile();
    try {
        Platform::AtomicFileWriter::writeDocument(path, fileBytes());
    } catch (const CorvaneError &error) {
        reportSaveError(error);
        if (completion)
            completion(false);
        return;
    }
    // Taken again after the write; otherwise the next save would mistake this one for another
    // application's change.
    m_identity = Platform::FileIdentity::of(path);
    // Cleared before the signal and the completion, so both find the document unmodified.
    m_document->setModified(false);
    emit savedInPlace();
    if (completion)
        completion(true);
}

void DocumentModel::saveAs(std::function<void(bool)> completion) {
    Platform::SavePanelRequest request;
    request.filterName = tr("Markdown");
    request.allowedExtensions = {QStringLiteral("md")};
    request.suggestedName = QStringLiteral("Untitled.md");
    request.defaultSuffix = QStringLiteral("md");
    request.directory = folder();
    // A document that already has a file suggests that file's name in place of the default.
    if (m_url && m_url->isLocalFile())
        request.suggestedName = QFileInfo(m_url->toLocalFile()).fileName();
    const QPointer<DocumentModel> self(this);
    // A free-standing panel, not one on the window.
    m_services.fileDialogs->chooseToSave(nullptr, request, [self, completion](std::optional<QUrl> url) {
        bool saved = false;
        // Cancelling the panel yields no URL, and saved then stays false without an alert.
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

// Throws when writing fails, before any state changes, so the document keeps its old URL and
// modified flag. The caller must catch the error.
void DocumentModel::saveAs(const QString &path) {
    Platform::AtomicFileWriter::writeDocument(path, fileBytes());
    m_document->setModified(false);
    const QUrl url = QUrl::fromLocalFile(path);
    // Besides moving the access to the new file, this records its identity as just written, so the
    // next save sees no outside change.
    setURL(url);
    if (m_services.recents)
        m_services.recents->add(url);
}
