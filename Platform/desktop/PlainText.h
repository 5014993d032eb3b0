#pragma once

#include <QString>

class QWidget;

namespace Platform {

// Text from outside the program (names, paths, error descriptions, a feed's fields) is shown as
// written. A QLabel in Qt::AutoText reads text that looks like HTML as HTML and loads what its
// images name while it measures itself, so a file name alone could open a FIFO or /dev/zero.
namespace PlainText {

// Every label under the widget (itself included) shows its text as plain text.
void enforce(QWidget *root);

// A tool tip showing the text as written, newlines kept: tool tips have no plain-text mode, so
// the text is escaped into rich text of its own.
QString toolTip(const QString &text);

} // namespace PlainText

} // namespace Platform
