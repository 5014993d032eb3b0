/*
 * Shows the note as a child text widget and paints the box and icon itself, behind that child. The
 * layout's left margin reserves the icon's space, and resizeEvent keeps the icon's rectangle in
 * step with the height.
 */
#include "welcome/HelpNoteBox.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/RoundedFill.h"
#include "appearance/SpacedText.h"
#include "appearance/SystemImage.h"

#include <QHBoxLayout>
#include <QPainter>

using Role = CorvaneAppearance::Role;

namespace {
constexpr int imageSide = 16;
}

HelpNoteBox::HelpNoteBox(QWidget *parent) : QWidget(parent) {
    setMinimumHeight(74);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *row = new QHBoxLayout(this);
    // The text starts at 18 + 16 + 13 = 47: the edge gap, the icon and the gap after it. The icon
    // rectangle in resizeEvent uses the same 18 and imageSide, so change them together.
    row->setContentsMargins(18 + imageSide + 13, 0, 18, 0);
    row->setSpacing(13);
    auto *note = new SpacedText(tr("You can use Open Markdown while you sort this out."), CorvaneAppearance::systemFont(13),
                                Role::ink, 0, this);
    row->addWidget(note, 1, Qt::AlignVCenter);
    CorvaneAppearance::repaintOnChange(this);
}

void HelpNoteBox::resizeEvent(QResizeEvent *event) {
    // Centres the icon vertically: at the minimum height of 74 its top is at (74 - 16) / 2 = 29.
    m_imageRect = QRect(18, (height() - imageSide) / 2, imageSide, imageSide);
    QWidget::resizeEvent(event);
}

void HelpNoteBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, rect(), 6, CorvaneAppearance::color(Role::soft));
    SystemImage::paint(painter, QStringLiteral("info.circle"), m_imageRect, CorvaneAppearance::color(Role::blue));
}
