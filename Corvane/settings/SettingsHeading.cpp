/*
 * Stacks the heading's texts and its closing rule in a column without margins or spacing of its
 * own, so the gaps are the ones added here.
 */
#include "settings/SettingsHeading.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/Rule.h"
#include "appearance/SpacedText.h"

#include <QVBoxLayout>

using Role = CorvaneAppearance::Role;

SettingsHeading::SettingsHeading(const QString &number, const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // For number "02" the line reads "02 / PREFERENCES". A translation has to keep the %1, or the
    // number is lost.
    auto *numberLine = new SpacedText(tr("%1 / PREFERENCES").arg(number), CorvaneAppearance::systemMonospacedFont(10),
                                      Role::blue, 0, this);
    numberLine->setObjectName(QStringLiteral("settingsNumber"));
    column->addWidget(numberLine);
    column->addSpacing(14);
    auto *titleText = new SpacedText(title, CorvaneAppearance::displayFont(34), Role::ink, 0, this);
    titleText->setObjectName(QStringLiteral("settingsTitle"));
    column->addWidget(titleText);
    column->addSpacing(4);
    column->addWidget(new SpacedText(subtitle, CorvaneAppearance::systemFont(14), Role::muted, 0, this));
    column->addSpacing(18);
    column->addWidget(new Rule(this));
}
