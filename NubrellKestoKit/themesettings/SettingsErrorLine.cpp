#include "themesettings/SettingsErrorLine.h"

#include "app/SystemAppearance.h"

#include <QPainter>

SettingsErrorLine::SettingsErrorLine(QWidget *parent) : QLabel(parent) {
    // Error descriptions name files and themes: never read as HTML.
    setTextFormat(Qt::PlainText);
    QFont caption = font();
    caption.setPixelSize(10);
    setFont(caption);
    setWordWrap(true);
    connect(&Platform::SystemAppearance::shared(), &Platform::SystemAppearance::changed, this,
            [this] { update(); });
}

QColor SettingsErrorLine::textColor() {
    return Platform::SystemAppearance::current() == Platform::PageAppearance::dark ? QColor(0xFF, 0x45, 0x3A)
                                                                                   : QColor(0xFF, 0x3B, 0x30);
}

void SettingsErrorLine::paintEvent(QPaintEvent *) {
    // The label's own sizing, drawn here so the colour is the one of this moment.
    QPainter painter(this);
    painter.setPen(textColor());
    painter.setFont(font());
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextWordWrap, text());
}
