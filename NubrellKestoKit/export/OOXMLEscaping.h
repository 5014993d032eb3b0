#pragma once

#include <QString>

// Text for the parts of a Word package: the document body, its relationships and its properties.
class OOXMLEscaping {
public:
    OOXMLEscaping() = delete;

    // Text content: "&", "<", ">" escaped; characters XML cannot hold (C0 controls other than
    // TAB, LF and CR, U+FFFE, U+FFFF, lone surrogates) removed.
    static QString escapeText(const QString &text);
    // Attribute values and the title: as escapeText, plus the double quote and the apostrophe.
    static QString escapeAttribute(const QString &text);
};
