/*
 * Forces existing labels to plain text and escapes text meant for tool tips.
 */
#include "desktop/PlainText.h"

#include <QLabel>
#include <QTextDocument>

namespace Platform::PlainText {

void enforce(QWidget *root) {
    if (!root)
        return;
    // findChildren() leaves out the root itself, so a root label is handled separately.
    if (auto *label = qobject_cast<QLabel *>(root))
        label->setTextFormat(Qt::PlainText);
    for (QLabel *label : root->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
}

QString toolTip(const QString &text) {
    if (text.isEmpty())
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace Platform::PlainText
