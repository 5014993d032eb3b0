/*
 * Checks that menus are filled from a registry of actions by id, that a menu item finds its action
 * when it is triggered rather than when the menu is built, and that the revision moves only on a
 * real change. Commands append to a list of names, which shows what ran and in which order.
 */
#include "TestSupport.h"
#include "app/ActionRegistry.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

namespace {

QStringList menuTexts(const QMenu &menu) {
    QStringList out;
    for (QAction *a : menu.actions())
        out.append(a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
    return out;
}

TEST(ActionRegistryTest, MenusAreBuiltFromTheActionsInOrder) {
    ActionRegistry registry;
    QStringList ran;
    registry.set({"new", "New Document", QKeySequence("Ctrl+N"), [&] { ran << "new"; }});
    registry.set({"open", "Open Markdown…", QKeySequence("Ctrl+O"), [&] { ran << "open"; }});
    registry.set({"check", "Check for Updates…", {}, [&] { ran << "check"; }, false});
    QMenu menu;
    // An empty id makes a divider and an unknown one is skipped, so five ids give four items. The
    // divider counts as an item, which puts open at index 2.
    registry.fillMenu(&menu, {"new", "", "open", "missing", "check"});
    EXPECT_EQ(menuTexts(menu), (QStringList{"New Document", "-", "Open Markdown…", "Check for Updates… (off)"}));
    EXPECT_EQ(menu.actions()[0]->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(menu.actions()[2]->objectName(), "open");
    for (QAction *a : menu.actions())
        a->trigger();
    EXPECT_EQ(ran, (QStringList{"new", "open"}));

    // A refill replaces the items.
    registry.fillMenu(&menu, {"open"});
    EXPECT_EQ(menuTexts(menu), (QStringList{"Open Markdown…"}));
}

TEST(ActionRegistryTest, EveryChangeAdvancesTheRevisionOnce) {
    ActionRegistry registry;
    QSignalSpy revisions(&registry, &ActionRegistry::revisionChanged);
    QStringList ran;
    registry.set({"a", "A", {}, [&] { ran << "first"; }});
    QMenu menu;
    registry.fillMenu(&menu, {"a"});
    // This item is kept through all the changes below, as the menu is not filled again.
    QAction *item = menu.actions().constFirst();
    // Replaced after the menu was built: the item runs the new action.
    registry.set({"a", "A again", {}, [&] { ran << "second"; }});
    item->trigger();
    EXPECT_EQ(ran, (QStringList{"second"}));
    EXPECT_TRUE(registry.setEnabled("a", false));
    // The result tells whether the id exists, not whether anything changed.
    EXPECT_TRUE(registry.setEnabled("a", false)); // unchanged: no revision
    EXPECT_FALSE(registry.setEnabled("none", true));
    registry.trigger("a"); // disabled
    EXPECT_EQ(ran, (QStringList{"second"}));
    registry.remove("a");
    registry.remove("a");
    // The four are two sets, one disabling and one removal. The repeated disabling, the unknown id
    // and the second removal add nothing.
    EXPECT_EQ(revisions.count(), 4);
    EXPECT_EQ(revisions.last().first().toULongLong(), 4u);
    EXPECT_EQ(registry.revision(), 4u);
    EXPECT_FALSE(registry.action("a"));
    item->trigger(); // its action is gone: nothing runs
    EXPECT_EQ(ran, (QStringList{"second"}));
}

} // namespace
