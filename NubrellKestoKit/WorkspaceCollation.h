#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

#include <vector>

// The order file lists use: case-insensitive, runs of digits by numeric value ("note 2" before
// "note 10"), in the current locale. In the C locale Qt's collator ignores numeric mode, so
// there the order of US English stands in.
namespace WorkspaceCollation {

// This thread's collator for the current locale.
const QCollator &collator();

// Ranks of the texts in that order: equal texts share a rank.
std::vector<int> ranks(const QStringList &texts);

// The permutation that sorts the texts stably in that order.
std::vector<qsizetype> stableOrder(const QStringList &texts);

} // namespace WorkspaceCollation
