/*
 * Turns texts into locale-aware sort keys, then orders or ranks them by comparing the keys alone,
 * so the collator works once per text and not once per comparison. Keys compared with each other
 * need to come from the same locale.
 */
#include "workspace/WorkspaceCollation.h"

#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <optional>

namespace WorkspaceCollation {

const QCollator &collator() {
    // QCollator is not safe to share between threads: one per thread, remade when the locale
    // changes.
    thread_local std::optional<QCollator> current;
    thread_local QString currentName;
    QLocale locale;
    if (locale.name() == u"C")
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    const QString name = locale.name();
    if (!current || name != currentName) {
        current.emplace(locale);
        current->setNumericMode(true);
        current->setCaseSensitivity(Qt::CaseInsensitive);
        currentName = name;
    }
    return *current;
}

QCollatorSortKey sortKey(const QString &text) { return collator().sortKey(text); }

std::vector<qsizetype> stableOrder(const std::vector<QCollatorSortKey> &keys) {
    // order[k] is the index of the key that belongs at place k: keys b, c, a give 2, 0, 1.
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });
    return order;
}

std::vector<int> ranks(const std::vector<QCollatorSortKey> &keys) {
    const auto order = stableOrder(keys);
    std::vector<int> rank(keys.size());
    int current = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // A rank is the number of smaller keys, so ties leave a gap: sorted keys a, a, b rank 0,
        // 0, 2.
        if (i > 0 && keys[order[i - 1]].compare(keys[order[i]]) != 0)
            current = int(i);
        rank[order[i]] = current;
    }
    return rank;
}

} // namespace WorkspaceCollation
