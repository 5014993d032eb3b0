/*
 * Builds the General pane from top to bottom in its constructor: a heading, the appearance row
 * with its note, and the Quick Look section. The pane keeps no state and stores no setting. Its
 * one action is the troubleshoot button, which raises a flag on the shared welcome navigation and
 * then asks the caller's function for the welcome window.
 */
#include "settings/GeneralSettingsView.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/Rule.h"
#include "appearance/SpacedText.h"
#include "settings/AppearanceValueBox.h"
#include "settings/SettingsButton.h"
#include "settings/SettingsHeading.h"
#include "settings/SettingsLayout.h"
#include "settings/SettingsSectionLabel.h"
#include "welcome/CorvaneWelcomeNavigation.h"

#include <QHBoxLayout>

using Role = CorvaneAppearance::Role;

GeneralSettingsView::GeneralSettingsView(const QString &number, std::function<void(const QString &)> openWindow,
                                         QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("generalPane"));
    SettingsLayout column(this);
    column.add(0, new SettingsHeading(number, tr("General"), tr("A quieter home for your Markdown."), this), true);
    column.add(27, new SettingsSectionLabel(tr("APPEARANCE"), this));
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    // Without this the layout's default margins would set the row in from the texts above and
    // below it.
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(new SpacedText(tr("Appearance"), CorvaneAppearance::systemFont(15), Role::ink, 0, row), 0,
                         Qt::AlignVCenter);
    // The stretch takes the free width, which holds the label at the left and the box at the
    // right.
    rowLayout->addStretch(1);
    rowLayout->addWidget(new AppearanceValueBox(row));
    column.add(15, row, true);
    column.add(6, new SpacedText(tr("Follows your Mac’s light or dark appearance."), CorvaneAppearance::systemFont(13),
                                 Role::muted, 0, this));
    column.add(28, new Rule(this), true);
    column.add(27, new SettingsSectionLabel(tr("QUICK LOOK"), this));
    column.add(18, new SpacedText(tr("Preview in Finder"), CorvaneAppearance::systemFont(15), Role::ink, 0, this));
    column.add(6, new SpacedText(tr("Select a Markdown file in Finder and press Space."), CorvaneAppearance::systemFont(13),
                                 Role::muted, 0, this));
    auto *troubleshoot = new SettingsButton(tr("Troubleshoot Quick Look…"), false, this);
    troubleshoot->setObjectName(QStringLiteral("troubleshootQuickLookButton"));
    // The function is captured by value, since the constructor's reference may be gone by the time
    // of a click.
    connect(troubleshoot, &QAbstractButton::clicked, this, [openWindow] {
        // Set before the window is asked for, so the request is already there when the window
        // opens.
        CorvaneWelcomeNavigation::shared().setHelpRequested(true);
        // Calling an empty std::function throws; without one the click only leaves the help
        // request set.
        if (openWindow)
            openWindow(QStringLiteral("welcome"));
    });
    column.add(24, troubleshoot);
}
