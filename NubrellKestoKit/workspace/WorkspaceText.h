#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// Text functions of the workspace index. Stateless, locale-independent, safe on any thread.
namespace WorkspaceText {

// Folding for search and link keys: width, diacritics and case folded, then lower-cased
// ("Ångström" → "angstrom", "ＡＢＣ" → "abc"). Newline characters are kept one for one.
QString normalize(const QString &text);
// normalize() of valid UTF-8, as UTF-8.
QByteArray normalizeUtf8(QByteArrayView utf8);

// A one-line plain-text excerpt of at most `limit` user-perceived characters, plus "…" when cut.
QString excerpt(const QString &text, int limit);

// excerpt() of ASCII text that holds no "[[", "](" or "```" (most lines of prose), made straight
// from its bytes; absent for any other text, which needs excerpt() itself.
std::optional<QString> plainExcerpt(QByteArrayView ascii, int limit);

// The first "# " heading among the first 80 lines, else the fallback with "-" turned to " ".
QString title(const QString &text, const QString &fallback);

// The "#tag" words of a text, lower-cased, without duplicates, in code point order.
QStringList tags(const QString &text);

// The path of a file below a root, without slashes at either end. Both paths are clean.
QString relativePath(const QString &filePath, const QString &rootPath);

// Lines split at every character of the newline set ("\r\n" gives an empty line between).
QStringList lines(const QString &text);

// Path helpers with the effects of their Foundation counterparts, purely lexical.
QString deletingPathExtension(const QString &path); // "a/b.md" → "a/b"; ".md" stays
QString lastPathComponent(const QString &path);
QString deletingLastPathComponent(const QString &path); // "a.md" → ""
// Repeated slashes and "." collapsed, a trailing "/" dropped, a leading "~" expanded, ".."
// resolved only in absolute paths. Never asks the file system.
QString standardizedPath(const QString &path);

} // namespace WorkspaceText
