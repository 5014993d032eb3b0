#pragma once

#include <QString>

// Which character references a decoding reads; every other "&" stays as written.
enum class CharacterReferences {
    // Decimal and hexadecimal ("&#39;", "&#x27;", ";" optional), the five XML names ("&amp;",
    // "&lt;", "&gt;", "&quot;", "&apos;") and the Latin-1 names ("&nbsp;" ... "&yuml;"). Unknown
    // names stay as written; a numeric reference to no character gives U+FFFD.
    all,
    // Exactly what the page's HTML escape writes ("&amp;", "&lt;", "&gt;", "&quot;", "&#39;") and
    // "&#x27;", so an attribute value reads back as the text it was written from.
    htmlEscapes,
};

// Decodes character references in HTML text (an attribute value) in one pass, so "&amp;#39;"
// becomes "&#39;", not "'".
QString decodeHTMLCharacterReferences(const QString &text, CharacterReferences which = CharacterReferences::all);
