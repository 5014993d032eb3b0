/*
 * Builds the settings window and swaps panes in its detail area. The rows' checked state and
 * select() drive each other: checking a row selects its pane, and selecting a pane checks its row,
 * until the tests for an unchanged state end the exchange. A new selection builds a new pane from
 * the services the window was given. showOrRaise() finds an open window through a guarded pointer.
 */
#include "settings/SettingsWindow.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/Rule.h"
#include "appearance/SpacedText.h"
#include "desktop/WindowActivation.h"
#include "settings/AboutView.h"
#include "settings/GeneralSettingsView.h"
#include "settings/PreviewSettingsView.h"
#include "settings/ScratchpadSettingsView.h"
#include "settings/SettingsSidebar.h"
#include "settings/SidebarRow.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using Role = CorvaneAppearance::Role;

namespace {
// Turns null when the window is deleted, which WA_DeleteOnClose brings about on closing, so no
// dangling pointer is left for the next showOrRaise().
QPointer<SettingsWindow> openSettings;
} // namespace

SettingsWindow::SettingsWindow(SettingsServices services, QWidget *parent)
    : QWidget(parent), m_services(std::move(services)) {
    openSettings = this;
    setObjectName(QStringLiteral("settingsWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Settings"));
    setFixedSize(800, 588);
    CorvaneAppearance::bindBackground(this, Role::shell);

    auto *frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    auto *sidebar = new SettingsSidebar(this);
    auto *rows = new QVBoxLayout(sidebar);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addSpacing(44);
    auto *brand = new SpacedText(tr("CORVANE"), CorvaneAppearance::systemMonospacedFont(10), Role::muted, 0, sidebar);
    auto *brandRow = new QHBoxLayout;
    brandRow->setContentsMargins(22, 0, 22, 0);
    brandRow->addWidget(brand);
    rows->addLayout(brandRow);
    rows->addSpacing(14);
    // One row is checked, kept so here rather than by a button group, whose unchecked rows Tab
    // skips: each row is a stop, as every control is.
    for (SettingsPane pane : SettingsPanes::all()) {
        auto *row = new SidebarRow(SettingsPanes::title(pane), sidebar);
        row->setObjectName(QStringLiteral("sidebarRow") + SettingsPanes::rawValue(pane));
        auto *inset = new QHBoxLayout;
        inset->setContentsMargins(12, 0, 12, 8);
        inset->addWidget(row);
        rows->addLayout(inset);
        m_rows.append(row);
        // Unchecking the old row runs this handler while m_selection still names the old pane.
        // Going from General to Scratchpad, General therefore checks itself again and unchecks
        // Scratchpad; select() then moves m_selection and checks Scratchpad, and this time General
        // stays unchecked.
        connect(row, &QAbstractButton::toggled, this, [this, pane, row](bool on) {
            if (on) {
                for (QAbstractButton *other : std::as_const(m_rows))
                    if (other != row)
                        other->setChecked(false);
                select(pane);
            } else if (pane == m_selection) {
                row->setChecked(true); // a second press keeps the pane chosen
            }
        });
    }
    rows->addStretch(1);
    frame->addWidget(sidebar);
    frame->addWidget(new Rule(Qt::Vertical, this)); // between sidebar and detail

    m_detail = new QScrollArea(this);
    m_detail->setObjectName(QStringLiteral("settingsDetail"));
    m_detail->setWidgetResizable(true);
    m_detail->setFrameShape(QFrame::NoFrame);
    m_detail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_detail->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Its controls are the stops; the frame around them is none.
    m_detail->setFocusPolicy(Qt::NoFocus);
    frame->addWidget(m_detail, 1);

    // Checking the row already selects General through its handler, which needs m_detail to exist;
    // the call after it finds the pane built and returns.
    m_rows.constFirst()->setChecked(true);
    select(SettingsPane::general);
}

SettingsWindow *SettingsWindow::current() { return openSettings; }

// The services matter only when a window is made; one already open keeps those it was built with.
SettingsWindow *SettingsWindow::showOrRaise(const SettingsServices &services) {
    SettingsWindow *window = openSettings;
    if (!window)
        window = new SettingsWindow(services);
    Platform::WindowActivation::bringForward(window);
    return window;
}

// The pane comes back without a parent, and the layout it is added to supplies one. Scratchpad and
// Preview dereference services.defaults, so it must be set before either is made.
QWidget *SettingsWindow::makePane(SettingsPane pane, const SettingsServices &services) {
    const QString number = SettingsPanes::number(pane);
    switch (pane) {
    case SettingsPane::general:
        return new GeneralSettingsView(number, services.openWindow);
    case SettingsPane::scratchpad:
        return new ScratchpadSettingsView(number, *services.defaults);
    case SettingsPane::preview:
        return new PreviewSettingsView(number, *services.defaults);
    case SettingsPane::about:
        break;
    }
    return new AboutView(number, services.urlOpener);
}

void SettingsWindow::select(SettingsPane pane) {
    // m_selection starts as general, so the m_pane test is what lets the first selection of
    // General build its pane.
    if (m_pane && pane == m_selection)
        return;
    // Must change before the row is checked below: the handlers compare against it, and the nested
    // select() returns early because of it.
    m_selection = pane;
    const int index = int(SettingsPanes::all().indexOf(pane));
    if (QAbstractButton *row = m_rows.value(index); row && !row->isChecked())
        row->setChecked(true);
    auto *content = new QWidget;
    CorvaneAppearance::bindBackground(content, Role::shell);
    auto *padding = new QVBoxLayout(content);
    padding->setContentsMargins(38, 52, 38, 32);
    padding->setSpacing(0);
    m_pane = makePane(pane, m_services);
    padding->addWidget(m_pane);
    padding->addStretch(1);
    // The old pane goes with its content widget.
    m_detail->setWidget(content);
    m_detail->verticalScrollBar()->setValue(0);
}
