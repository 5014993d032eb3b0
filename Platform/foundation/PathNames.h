#pragma once

#include <QString>

namespace Platform {

// A file name or path without its extension, as Foundation removes it: cut at the last dot of the
// last component, unless that dot is its first character ("a.b.md" → "a.b", "Notes" → "Notes",
// ".md" → ".md", "a/b.md" → "a/b", "a.d/b" → "a.d/b"). QFileInfo's baseName() and
// completeBaseName() differ on the first two or the third.
QString deletingPathExtension(const QString &path);

} // namespace Platform
