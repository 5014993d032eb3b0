#pragma once

#include <QString>

namespace Platform {

// A file name without its extension, as Foundation removes it: cut at the last dot, unless that
// dot is the first character ("a.b.md" → "a.b", "Notes" → "Notes", ".md" → ".md").
// QFileInfo's baseName() and completeBaseName() differ on the first two or the last.
QString deletingPathExtension(const QString &fileName);

} // namespace Platform
