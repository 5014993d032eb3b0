#pragma once

#include "document/DocumentServices.h"
#include "document/DocumentText.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DocumentModel;
class SourceLineGutter;
class SourceTextView;
class SplitPaneHeader;

// The source pane of a document window: the Markdown source in a plain-text editor with a line
// gutter and a pane header shown only in Split mode. It shows and edits the text of a document
// model (its own when none is handed in), tells its owner about every edit and every change of
// file, and has a small find dialog of its own.
class EditorViewController : public QWidget {
    Q_OBJECT
public:
    EditorViewController(DocumentServices services, QWidget *parent, DocumentModel *model = nullptr);
    ~EditorViewController() override;

    // After every user edit. The text is not passed: a copy of a large document costs more than
    // a keystroke may, so whoever needs it reads text() when it is needed.
    std::function<void()> onTextChange;
    // After every setURL().
    std::function<void(const std::optional<QUrl> &url)> onURLChange;

    DocumentModel *model() const { return m_model; }
    SourceTextView *textView() const { return m_textView; }
    SourceLineGutter *gutter() const { return m_gutter; }
    SplitPaneHeader *header() const { return m_header; }
    const std::optional<QUrl> &currentURL() const;
    // The file whose access the document holds now.
    const std::optional<QUrl> &securityScopedURL() const;

    // Replaces the whole text (as read from a file, any line endings) without calling
    // onTextChange; the text counts as saved.
    void setText(const QString &text);
    // The same for a file read with its byte-order mark and line ending, which saving keeps.
    void setDocumentText(const DocumentText &document);
    // The whole text, line feeds between lines.
    QString text() const;
    // What saving writes now.
    QByteArray fileBytes() const;

    void setURL(const std::optional<QUrl> &url);
    // Split: header 57 px, gutter shown, text 51 px from the left; otherwise no header, no gutter.
    void setSplitChrome(bool split);
    bool splitChrome() const { return m_splitChrome; }

    // Text edited since it was last set or saved.
    bool isModified() const;

    // Saves in place, or asks for a file when there is none. The completion hears whether the
    // text was written (not when the panel was cancelled or the write failed).
    void saveFile(std::function<void(bool saved)> completion = {});
    // Asks for a file ("Untitled.md" proposed) and writes the text there.
    void saveAs(std::function<void(bool saved)> completion = {});
    // Writes the text to the file; on success the file becomes the document's and is recorded
    // among the recent documents. Throws the write's error, changing nothing.
    void saveAs(const QString &path);

    void showFindPanel();
    // Selects the next case-insensitive match after the selection, wrapping once; beeps and
    // returns false when there is none.
    bool find(const QString &needle);

signals:
    void modificationChanged(bool modified);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyColors();
    void applyInsets();
    void placeGutter();

    DocumentServices m_services;
    DocumentModel *m_model;
    SplitPaneHeader *m_header;
    SourceTextView *m_textView;
    SourceLineGutter *m_gutter;
    bool m_splitChrome = false;
};
