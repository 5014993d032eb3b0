/*
 * Lays out the number and texts as child widgets but holds the key cap's place with an empty
 * spacer, then paints the cap wherever the layout put that spacer. A null m_keyCap means the row
 * has no cap.
 */
#include "welcome/HelpStepRow.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/RoundedFill.h"
#include "appearance/SpacedText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

using Role = CorvaneAppearance::Role;

HelpStepRow::HelpStepRow(const QString &number, const QString &title, const QString &detail, bool showsKeyCap,
                         QWidget *parent)
    : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(28);
    auto *numberText = new SpacedText(number, CorvaneAppearance::monoFont(13), Role::blue, 0, this);
    // A fixed width lines up the titles of all rows at 29 + 28 = 57; HelpPanel's rules use the
    // same number.
    numberText->setFixedWidth(29);
    row->addWidget(numberText, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(9);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(new SpacedText(title, CorvaneAppearance::systemFont(17, QFont::DemiBold), Role::ink, 0, this));
    texts->addWidget(new SpacedText(detail, CorvaneAppearance::systemFont(14), Role::muted, 5, this));
    row->addLayout(texts);
    row->setAlignment(texts, Qt::AlignTop);
    if (showsKeyCap) {
        // Layouts put no spacing next to spacer items, so the gap is explicit.
        row->addSpacing(28);
        m_keyCap = new QSpacerItem(99, 34, QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The layout takes ownership of the spacer; m_keyCap only refers to it.
        row->addItem(m_keyCap);
    }
    // Surplus width goes here, so the cap stays beside the texts instead of drifting right.
    row->addStretch(1);
    CorvaneAppearance::repaintOnChange(this);
}

void HelpStepRow::paintEvent(QPaintEvent *) {
    if (!m_keyCap)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The layout may give the spacer the row's full height, so only its corner is used; the size
    // repeats the spacer's 99 by 34.
    const QRectF cap(m_keyCap->geometry().topLeft(), QSizeF(99, 34));
    fillRoundedRect(painter, cap, 6, CorvaneAppearance::color(Role::soft));
    painter.setFont(CorvaneAppearance::monoFont(11));
    painter.setPen(CorvaneAppearance::color(Role::ink));
    painter.drawText(cap, Qt::AlignCenter, tr("SPACE"));
}
