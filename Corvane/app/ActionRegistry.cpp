/*
 * Keeps a list of actions with unique ids and builds menu items that refer to them by id. Changes
 * made through its methods raise the revision and emit revisionChanged, so that views can rebuild
 * what they show.
 */
#include "app/ActionRegistry.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <algorithm>

ActionRegistry::ActionRegistry(QObject *parent) : QObject(parent) {}

// An existing id is replaced in place, which keeps its position in ids(); a new one goes to the
// end.
void ActionRegistry::set(Action action) {
    const auto it = std::find_if(m_actions.begin(), m_actions.end(), [&](const Action &a) { return a.id == action.id; });
    if (it != m_actions.end())
        *it = std::move(action);
    else
        m_actions.append(std::move(action));
    bump();
}

void ActionRegistry::remove(const QString &id) {
    if (m_actions.removeIf([&](const Action &a) { return a.id == id; }) > 0)
        bump();
}

// Returns whether the id is known, not whether anything changed; setting the same value again
// emits no signal.
bool ActionRegistry::setEnabled(const QString &id, bool enabled) {
    for (Action &a : m_actions) {
        if (a.id != id)
            continue;
        if (a.enabled != enabled) {
            a.enabled = enabled;
            bump();
        }
        return true;
    }
    return false;
}

std::optional<ActionRegistry::Action> ActionRegistry::action(const QString &id) const {
    for (const Action &a : m_actions) {
        if (a.id == id)
            return a;
    }
    return std::nullopt;
}

QStringList ActionRegistry::ids() const {
    QStringList out;
    for (const Action &a : m_actions)
        out.append(a.id);
    return out;
}

void ActionRegistry::trigger(const QString &id) const {
    // action() returns a copy, so perform may replace or remove its own entry while it runs.
    const auto a = action(id);
    if (a && a->enabled && a->perform)
        a->perform();
}

// Text, shortcut and enabled state are copied once, so an item does not follow later changes and
// has to be made again. An unknown id gives null.
QAction *ActionRegistry::makeMenuAction(const QString &id, QObject *parent) const {
    const auto a = action(id);
    if (!a)
        return nullptr;
    auto *item = new QAction(a->text, parent);
    item->setObjectName(id);
    item->setShortcut(a->shortcut);
    item->setEnabled(a->enabled);
    // Looked up when triggered: the registry may have replaced the action since.
    QPointer<const ActionRegistry> registry = this;
    connect(item, &QAction::triggered, item, [registry, id] {
        if (registry)
            registry->trigger(id);
    });
    return item;
}

void ActionRegistry::fillMenu(QMenu *menu, const QStringList &ids) const {
    // Clearing first deletes the items that an earlier call made with this menu as parent, so
    // refilling does not pile them up.
    menu->clear();
    for (const QString &id : ids) {
        // An empty id stands for a separator; unknown ids are skipped.
        if (id.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        if (QAction *item = makeMenuAction(id, menu))
            menu->addAction(item);
    }
}

void ActionRegistry::bump() {
    ++m_revision;
    emit revisionChanged(m_revision);
}
