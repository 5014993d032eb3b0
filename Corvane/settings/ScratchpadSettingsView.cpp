/*
 * Builds the pane once, top to bottom, and keeps its controls in step with four stored settings. A
 * user's change goes from the control to its StoredSetting, whose queued changed() then leads to
 * refresh(), which reads the values again and updates the widgets. The status and the report are
 * read here but not written. Values arriving from the defaults are shown without being written
 * back, so the two directions do not feed each other.
 */
#include "settings/ScratchpadSettingsView.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/Rule.h"
#include "appearance/SpacedText.h"
#include "settings/HotKeyStatusRow.h"
#include "settings/ScratchpadHotKeyOption.h"
#include "settings/SettingsHeading.h"
#include "settings/SettingsLayout.h"
#include "settings/SettingsSectionLabel.h"
#include "settings/StoredSetting.h"
#include "settings/SwitchToggle.h"

#include <QComboBox>
#include <QHBoxLayout>

using Role = CorvaneAppearance::Role;

// Uses the same native text as the picker's entries, so the line and the picker name a shortcut
// alike.
QString ScratchpadSettingsView::availableLine() {
    QStringList shortcuts;
    for (const ScratchpadHotKeyOption option : ScratchpadHotKeyOptions::allCases())
        shortcuts.append(ScratchpadHotKeyOptions::keySequence(option).toString(QKeySequence::NativeText));
    return tr("AVAILABLE:") + QStringLiteral("  ") + shortcuts.join(QStringLiteral("    "));
}

// The third argument of each StoredSetting is the value read while its key is absent: on,
// commandShiftM, "registered" and an empty report. A first start therefore reads as an enabled
// shortcut before anything has been stored.
ScratchpadSettingsView::ScratchpadSettingsView(const QString &number, Platform::UserDefaults &defaults, QWidget *parent)
    : QWidget(parent),
      m_enabled(new StoredSetting(defaults, ScratchpadHotKeyOptions::enabledKey, true, this)),
      m_hotKey(new StoredSetting(defaults, ScratchpadHotKeyOptions::hotKeyKey, QStringLiteral("commandShiftM"), this)),
      m_status(new StoredSetting(defaults, ScratchpadHotKeyOptions::statusKey, QStringLiteral("registered"), this)),
      m_report(new StoredSetting(defaults, ScratchpadHotKeyOptions::reportKey, QString(), this)) {
    setObjectName(QStringLiteral("scratchpadPane"));
    SettingsLayout column(this);
    column.add(0, new SettingsHeading(number, tr("Scratchpad"), tr("Keep a blank page close at hand."), this), true);
    column.add(27, new SettingsSectionLabel(tr("GLOBAL SHORTCUT"), this));
    m_switch = new SwitchToggle(tr("Enable Scratchpad shortcut"), this);
    m_switch->setObjectName(QStringLiteral("scratchpadShortcutSwitch"));
    // The lambda reads m_picker when it runs, so the switch must not be toggled with signals on
    // before the picker exists further down.
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        // Writes only a real difference. The picker is then enabled directly, as the refresh that
        // follows a write comes later through the event loop.
        if (on != m_enabled->boolValue())
            m_enabled->setValue(on);
        m_picker->setEnabled(on);
    });
    column.add(18, m_switch, true);
    column.add(8, new SpacedText(tr("Open the existing Scratchpad or create one if needed."),
                                 CorvaneAppearance::systemFont(13), Role::muted, 0, this));
    column.add(24, new Rule(this), true);

    auto *pickerRow = new QWidget(this);
    auto *picker = new QHBoxLayout(pickerRow);
    picker->setContentsMargins(0, 0, 0, 0);
    picker->setSpacing(8);
    // Painted in ink like every text of the pane (a QLabel would take the desktop's palette).
    auto *label = new SpacedText(tr("Shortcut"), CorvaneAppearance::systemFont(15), Role::ink, 0, pickerRow);
    m_picker = new QComboBox(pickerRow);
    m_picker->setObjectName(QStringLiteral("scratchpadShortcutPicker"));
    m_picker->setAccessibleName(tr("Shortcut"));
    // Each entry shows native text but carries the raw value as its data. Storing and findData()
    // go by that data, so the shown text may differ between platforms.
    for (const ScratchpadHotKeyOption option : ScratchpadHotKeyOptions::allCases())
        m_picker->addItem(ScratchpadHotKeyOptions::keySequence(option).toString(QKeySequence::NativeText),
                          ScratchpadHotKeyOptions::rawValue(option));
    // Only the user's choice writes; refreshes from the defaults never do.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const QString raw = m_picker->itemData(index).toString();
        if (raw != m_hotKey->stringValue())
            m_hotKey->setValue(raw);
    });
    picker->addWidget(label, 0, Qt::AlignVCenter);
    picker->addWidget(m_picker);
    picker->addStretch(1);
    column.add(20, pickerRow, true);

    m_statusRow = new HotKeyStatusRow(this);
    m_statusRow->setObjectName(QStringLiteral("hotKeyStatusRow"));
    column.add(24, m_statusRow, true);
    // What the desktop said: the key it bound (the user may have chosen another there), or why
    // there is none. Shown as plain text.
    m_reportLine = new SpacedText(QString(), CorvaneAppearance::systemFont(13), Role::muted, 0, this);
    m_reportLine->setObjectName(QStringLiteral("hotKeyReport"));
    column.add(6, m_reportLine);
    column.add(10, new SpacedText(tr("If unavailable, choose another shortcut."), CorvaneAppearance::systemFont(13),
                                  Role::muted, 0, this));
    auto *available = new SpacedText(availableLine(), CorvaneAppearance::systemMonospacedFont(10), Role::muted, 0, this);
    available->setObjectName(QStringLiteral("availableShortcuts"));
    column.add(34, available);

    // Connected after all the widgets are made, because refresh() uses them; the direct call then
    // fills in the first values.
    for (StoredSetting *setting : {m_enabled, m_hotKey, m_status, m_report})
        connect(setting, &StoredSetting::changed, this, [this] { refresh(); });
    refresh();
}

void ScratchpadSettingsView::refresh() {
    const bool enabled = m_enabled->boolValue();
    {
        // Without the blocker setChecked() would emit toggled and run the writing handler. That
        // handler also enables the picker, so the picker is set separately below.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(enabled);
    }
    m_picker->setEnabled(enabled);
    // An unknown stored text shows the shortcut registration uses for it, and writes nothing.
    const ScratchpadHotKeyOption shown = ScratchpadHotKeyOptions::fromText(m_hotKey->stringValue());
    // setCurrentIndex() does not emit activated, which follows user choices alone, so no blocker
    // is needed here.
    m_picker->setCurrentIndex(m_picker->findData(ScratchpadHotKeyOptions::rawValue(shown)));
    m_statusRow->setStatus(HotKeyStatusRow::statusFor(enabled, m_status->stringValue()));
    // While the shortcut is off, a report left from an earlier registration is withheld, and the
    // empty line is hidden.
    const QString report = enabled ? m_report->stringValue() : QString();
    m_reportLine->setText(report);
    m_reportLine->setVisible(!report.isEmpty());
}
