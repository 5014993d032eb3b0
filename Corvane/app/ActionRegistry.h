#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QMenu;

// The application's commands, each once: an id, its text, its key sequence and what it does.
// Menus (every window's main menu, the tray menu) are built from it and rebuild on
// revisionChanged, so a command's text, shortcut or enabled state is changed in one place.
class ActionRegistry : public QObject {
    Q_OBJECT

public:
    struct Action {
        QString id;
        QString text;
        QKeySequence shortcut{};
        std::function<void()> perform{};
        bool enabled = true;
    };

    explicit ActionRegistry(QObject *parent = nullptr);

    // Adds the action, or replaces the one with its id.
    void set(Action action);
    void remove(const QString &id);
    // False when there is no action with the id.
    bool setEnabled(const QString &id, bool enabled);
    std::optional<Action> action(const QString &id) const;
    QStringList ids() const;

    // Runs the action when it exists and is enabled.
    void trigger(const QString &id) const;

    // A menu item for the action, owned by the parent; it runs the action by id, so a
    // replaced action's new code runs. Null when there is no such action.
    QAction *makeMenuAction(const QString &id, QObject *parent) const;
    // Clears the menu and fills it with the actions in order; an empty id is a separator.
    // Unknown ids are left out.
    void fillMenu(QMenu *menu, const QStringList &ids) const;

    // Advances on every change.
    quint64 revision() const { return m_revision; }

signals:
    void revisionChanged(quint64 revision);

private:
    void bump();

    QList<Action> m_actions;
    quint64 m_revision = 0;
};
