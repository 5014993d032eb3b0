#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>
#include <QStringList>

#include <vector>

// The order file lists use: case-insensitive, runs of digits by numeric value ("note 2" before
// "note 10"), in the current locale. In the C locale Qt's collator ignores numeric mode, so
// there the order of US English stands in.
namespace WorkspaceCollation {

// This thread's collator for the current locale.
const QCollator &collator();

// The sort key of a text in this thread's collator.
QCollatorSortKey sortKey(const QString &text);

// The permutation that sorts the keys stably.
std::vector<qsizetype> stableOrder(const std::vector<QCollatorSortKey> &keys);

// Ranks of the keys: equal keys share a rank.
std::vector<int> ranks(const std::vector<QCollatorSortKey> &keys);

} // namespace WorkspaceCollation
