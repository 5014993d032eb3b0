#include "ScratchpadSettingsView.h"

#include "SettingsHeading.h"
#include "SettingsLayout.h"

ScratchpadSettingsView::ScratchpadSettingsView(const QString &number, Platform::UserDefaults &, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("scratchpadPane"));
    SettingsLayout column(this);
    column.add(0, new SettingsHeading(number, tr("Scratchpad"), tr("Keep a blank page close at hand."), this), true);
}
