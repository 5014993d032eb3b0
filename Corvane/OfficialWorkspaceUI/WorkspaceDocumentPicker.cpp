#include "OfficialWorkspaceUI/WorkspaceDocumentPicker.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

WorkspaceDocumentPicker::WorkspaceDocumentPicker(QWidget *parent) : QComboBox(parent) {
    // The size hint covers the longest title (Qt measures the items once per change of them).
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMaxVisibleItems(visibleRows);
    view()->setTextElideMode(Qt::ElideMiddle);
}

QSize WorkspaceDocumentPicker::minimumSizeHint() const {
    // Narrower than the longest title when the row has no more room; the title is elided then.
    // Room for a few characters and the ellipsis.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize text(fontMetrics().horizontalAdvance(QStringLiteral("Wor…ace")), fontMetrics().height());
    const QSize least = style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
    return {least.width(), QComboBox::minimumSizeHint().height()};
}

void WorkspaceDocumentPicker::showPopup() {
    QComboBox::showPopup();
    // Styles whose popup is a menu ignore maxVisibleItems and may fill the screen: bound the
    // popup's height to visibleRows rows, keeping its top where the style put it.
    QWidget *popup = view()->window();
    const int rows = std::min(count(), visibleRows);
    const int rowHeight = view()->sizeHintForRow(0) > 0 ? view()->sizeHintForRow(0) : fontMetrics().height();
    const int frame = popup->height() - view()->viewport()->height();
    const int bound = rows * rowHeight + std::max(frame, 0);
    if (popup->height() > bound) {
        popup->resize(popup->width(), bound);
        view()->scrollTo(view()->currentIndex(), QAbstractItemView::PositionAtCenter);
    }
}

QString WorkspaceDocumentPicker::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, field.width());
}

void WorkspaceDocumentPicker::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
