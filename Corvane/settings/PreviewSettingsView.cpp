/*
 * Builds the Preview pane and ties its switch to a stored setting in both directions. A toggle
 * writes the setting, and a change of the setting from elsewhere moves the switch. The last
 * section comes from a factory shared by the whole process, which has to be set before the pane is
 * built to have an effect on it.
 */
#include "settings/PreviewSettingsView.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/Rule.h"
#include "appearance/SpacedText.h"
#include "settings/SettingsHeading.h"
#include "settings/SettingsLayout.h"
#include "settings/SettingsNote.h"
#include "settings/SettingsSectionLabel.h"
#include "settings/StoredSetting.h"
#include "settings/SwitchToggle.h"

using Role = CorvaneAppearance::Role;

namespace {
// A static inside a function is made on first use, so the factory can be set even while other
// statics are still being initialized.
std::function<QWidget *()> &themeSectionFactory() {
    static std::function<QWidget *()> factory;
    return factory;
}
} // namespace

void PreviewSettingsView::setThemeSectionFactory(std::function<QWidget *()> factory) {
    themeSectionFactory() = std::move(factory);
}

PreviewSettingsView::PreviewSettingsView(const QString &number, Platform::UserDefaults &defaults, QWidget *parent)
    : QWidget(parent), m_openLinksExternally(new StoredSetting(defaults, openLinksExternallyKey, true, this)) {
    setObjectName(QStringLiteral("previewPane"));
    SettingsLayout column(this);
    column.add(0, new SettingsHeading(number, tr("Preview"), tr("Make links behave the way you expect."), this), true);
    column.add(27, new SettingsSectionLabel(tr("LINKS"), this));
    m_switch = new SwitchToggle(tr("Open links in the default browser"), this);
    m_switch->setObjectName(QStringLiteral("openLinksExternallySwitch"));
    // Set before the signals are connected, so showing the stored value does not write it back.
    m_switch->setChecked(m_openLinksExternally->boolValue());
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        // This ends the circle between the two connections: a changed setting moves the switch,
        // the switch reports a toggle, and the values are then equal, so nothing is written again.
        if (on != m_openLinksExternally->boolValue())
            m_openLinksExternally->setValue(on);
    });
    connect(m_openLinksExternally, &StoredSetting::changed, this,
            [this] { m_switch->setChecked(m_openLinksExternally->boolValue()); });
    column.add(18, m_switch, true);
    column.add(10, new SpacedText(tr("Applies to document windows in Corvane."), CorvaneAppearance::systemFont(13),
                                  Role::muted, 0, this));
    column.add(24, new Rule(this), true);

    auto *note = new QWidget;
    SettingsLayout noteColumn(note);
    noteColumn.layout()->setSpacing(10);
    noteColumn.add(0, new SpacedText(tr("A note about Quick Look"), CorvaneAppearance::systemFont(14), Role::ink, 0, note));
    noteColumn.add(0, new SpacedText(tr("Links remain blocked in Finder’s Quick Look preview."),
                                     CorvaneAppearance::systemFont(13), Role::muted, 0, note));
    column.add(28, new SettingsNote(note, this), true);
    column.add(24, new Rule(this), true);
    // An empty factory must not be called, as that throws. A factory may also return null; both
    // cases end in the same empty widget.
    QWidget *section = themeSectionFactory() ? themeSectionFactory()() : nullptr;
    if (!section)
        section = new QWidget;
    // From here the pane owns the section and deletes it with itself.
    section->setParent(this);
    // A name given by the factory is kept; only an unnamed section gets the default one.
    section->setObjectName(section->objectName().isEmpty() ? QStringLiteral("themeSection") : section->objectName());
    column.add(18, section, true);
}
