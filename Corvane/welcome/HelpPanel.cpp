/*
 * Builds the whole card once in the constructor as a single column of texts, rules, step rows and
 * the note box; afterwards only the background is painted here. The sample name is fixed at
 * construction.
 */
#include "welcome/HelpPanel.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/RoundedFill.h"
#include "appearance/Rule.h"
#include "appearance/SpacedText.h"
#include "welcome/HelpNoteBox.h"
#include "welcome/HelpStepRow.h"

#include <QPainter>
#include <QVBoxLayout>

using Role = CorvaneAppearance::Role;

HelpPanel::HelpPanel(const QString &sampleName, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("helpPanel"));
    setMinimumHeight(582);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 40, 40, 40);
    // With no automatic spacing, the gaps are exactly the addSpacing calls.
    column->setSpacing(0);

    column->addWidget(new SpacedText(tr("QUICK LOOK CHECK"), CorvaneAppearance::monoFont(11), Role::blue, 0, this));
    column->addSpacing(19);
    column->addWidget(new SpacedText(tr("A few things to try"), CorvaneAppearance::displayFont(34), Role::ink, 0, this));
    column->addSpacing(20);
    column->addWidget(new Rule(this));

    const struct {
        const char *number;
        QString title;
        QString detail;
    } steps[] = {
        {"01", tr("Select the sample in Finder"), firstStepDetail(sampleName)},
        {"02", tr("Check Quick Look extensions"),
         tr("In System Settings, search for Extensions.\nMake sure Corvane is enabled for Quick Look.")},
        {"03", tr("Try the sample again"), tr("Return to Finder and press Space on the file.")},
    };
    for (int i = 0; i < 3; ++i) {
        // The heading's full rule already stands above the first step, so only later steps get one
        // of their own. The 57 matches where HelpStepRow starts its titles: 29 for the number plus
        // a gap of 28.
        if (i > 0)
            column->addWidget(new Rule(this, 57));
        column->addSpacing(25);
        // Only the first step shows the key cap.
        auto *row = new HelpStepRow(QString::fromLatin1(steps[i].number), steps[i].title, steps[i].detail, i == 0, this);
        row->setObjectName(QStringLiteral("helpStep%1").arg(steps[i].number));
        column->addWidget(row);
        column->addSpacing(25);
    }
    // Adds to the 25 below the last step, leaving 49 above the note.
    column->addSpacing(24);
    column->addWidget(new HelpNoteBox(this));
    // Takes up surplus height, so the content stays together at the top.
    column->addStretch(1);
    CorvaneAppearance::repaintOnChange(this);
}

// Translations must keep the %1, which is where the sample name goes.
QString HelpPanel::firstStepDetail(const QString &sampleName) { return tr("Choose %1 and press Space.").arg(sampleName); }

void HelpPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, rect(), 10, CorvaneAppearance::color(Role::paper));
}
