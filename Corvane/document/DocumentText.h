#pragma once

#include <QByteArray>
#include <QString>

// A Markdown file's text as the editor shows it, with what the editor cannot show: whether the
// file began with a byte-order mark and which line ending it uses. Qt's text widgets turn CRLF,
// lone CR and U+2029 into line breaks of their own, so the editor holds line feeds only and the
// file's ending is written back on save. A file with mixed endings is saved with the ending of its
// first line.
class DocumentText {
public:
    enum class LineEnding { lf, crlf, cr };

    DocumentText() = default;
    DocumentText(QString text, bool byteOrderMark, LineEnding lineEnding)
        : m_text(std::move(text)), m_byteOrderMark(byteOrderMark), m_lineEnding(lineEnding) {}

    // Largest file shown; larger ones are refused before they are read.
    static constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

    // Strict UTF-8 bytes of a file. Throws Platform::FileReadError (notUTF8) naming the path.
    static DocumentText fromBytes(const QByteArray &bytes, const QString &path = {});
    // A regular file, at most maxFileBytes. Throws Platform::FileReadError.
    static DocumentText read(const QString &path);
    // Text handed over without a file (a new document, text set by code): its own first ending
    // is kept, no byte-order mark.
    static DocumentText fromText(const QString &text);

    // The ending of the first line; line feed when the text has no line break.
    static LineEnding firstLineEnding(const QString &text);
    // CRLF and lone CR become line feeds.
    static QString withLineFeeds(const QString &text);

    // Text with line feeds only.
    const QString &text() const { return m_text; }
    bool byteOrderMark() const { return m_byteOrderMark; }
    LineEnding lineEnding() const { return m_lineEnding; }

    // The file's bytes for text with line feeds: each line feed written as the file's ending,
    // the byte-order mark first when the file had one.
    QByteArray encode(const QString &lineFeedText) const;

private:
    QString m_text;
    bool m_byteOrderMark = false;
    LineEnding m_lineEnding = LineEnding::lf;
};
