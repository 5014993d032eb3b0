#pragma once

#include <QString>

// Decodes character references in HTML text (an attribute value): decimal and hexadecimal
// ("&#39;", "&#x27;"), the five XML names ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;") and the
// Latin-1 names ("&nbsp;" ... "&yuml;"). One pass, so "&amp;#39;" becomes "&#39;", not "'".
// Unknown names stay as written; a numeric reference to no character gives U+FFFD.
QString decodeHTMLCharacterReferences(const QString &text);
