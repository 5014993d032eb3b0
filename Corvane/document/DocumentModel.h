#pragma once

#include "document/DocumentServices.h"
#include "document/DocumentText.h"
#include "foundation/FileIdentity.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class CorvaneError;
class QTextDocument;
class QWidget;

// One document as its window holds it: the text the editor shows (a QTextDocument this model
// owns), the file it is saved to with the file's format (byte-order mark, line ending) and its
// identity on disk, the document's title, and whether there are unsaved edits. The editor, the
// preview, the window's title and the commands observe it; saving goes through it, and a save
// never silently replaces what another program wrote meanwhile.
class DocumentModel : public QObject {
    Q_OBJECT
public:
    // Characters Qt's text document would make line breaks of.
    static constexpr int standInCount = 3;

    // A file read for a document: its text and what it was on disk before the read.
    struct Loaded {
        DocumentText text;
        std::optional<Platform::FileIdentity> identity;
    };
    // Throws Platform::FileReadError.
    static Loaded read(const QString &path);

    explicit DocumentModel(DocumentServices services, QObject *parent = nullptr);
    ~DocumentModel() override;

    QTextDocument *textDocument() const { return m_document; }

    // Replaces the whole text without counting as an edit; the text counts as saved.
    void setDocumentText(const DocumentText &text);
    void setText(const QString &text) { setDocumentText(DocumentText::fromText(text)); }
    // A file read by read(), bound to its URL.
    void setLoaded(const Loaded &loaded, const QUrl &url);
    // The whole text, line feeds between lines, every character as the file holds it.
    QString text() const;
    // What saving writes now.
    QByteArray fileBytes() const { return m_format.encode(text()); }

    const std::optional<QUrl> &url() const { return m_url; }
    // The file whose access the document holds now.
    const std::optional<QUrl> &accessedURL() const { return m_accessedURL; }
    // The file the document is saved to; the file as it is now is what a save compares with.
    void setURL(const std::optional<QUrl> &url);
    const std::optional<Platform::FileIdentity> &identity() const { return m_identity; }
    // Where panels for the document start: its file's folder, else home.
    QString folder() const;

    // The document's own title, never a confirmation shown in its place; empty until set.
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);

    // Edited since the text was set or saved; clean again when undo returns to that text.
    bool isModified() const;
    // Counts the user's edits, so a decision taken about the text can tell it still holds.
    quint64 editCount() const { return m_editCount; }

    // Saves in place, asking first when another program changed the file since it was read or
    // saved, or asks for a file when there is none. Alerts are sheets on the given window. The
    // completion hears whether the text was written.
    void save(QWidget *window, std::function<void(bool saved)> completion = {});
    // Asks for a file (in the document's folder, with its name) and writes the text there.
    void saveAs(std::function<void(bool saved)> completion = {});
    // Writes the text to the file; on success the file becomes the document's and is recorded
    // among the recent documents. Throws the write's error, changing nothing.
    void saveAs(const QString &path);

signals:
    // After every edit by the user (not after setDocumentText).
    void textEdited();
    // After setDocumentText replaced the whole text.
    void textReplaced();
    void urlChanged(const std::optional<QUrl> &url);
    void titleChanged(const QString &title);
    void modifiedChanged(bool modified);
    // After a save in place (not after a save under a new name).
    void savedInPlace();

private:
    void writeInPlace(std::function<void(bool)> completion);
    void askToOverwrite(QWidget *window, std::function<void(bool)> completion);
    void reportSaveError(const CorvaneError &error);
    // The file differs from the one last read or saved: rewritten, replaced or deleted.
    bool changedOnDisk() const;

    DocumentServices m_services;
    QTextDocument *m_document;
    DocumentText m_format;
    std::optional<QUrl> m_url;
    std::optional<QUrl> m_accessedURL;
    std::optional<Platform::FileIdentity> m_identity;
    QString m_title;
    // Noncharacters standing in the editor for U+FDD0, U+FDD1 and U+2029 (zero when not needed).
    char16_t m_standIns[standInCount] = {};
    quint64 m_editCount = 0;
    bool m_settingText = false;
};
