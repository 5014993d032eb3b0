#pragma once

#include <QByteArrayView>

// Byte search for the search's terms over UTF-8 text: on valid UTF-8 a byte substring match is a
// character substring match.
namespace WorkspaceByteSearch {

// Where the needle first occurs at or after `from`, or -1. Candidates where both the needle's
// first and its last byte match, sixteen positions at a time, then a compare of the bytes between:
// several times faster than glibc's memmem for the short terms people type, on text where the
// first letter alone is common; memmem finishes the tail.
qsizetype find(QByteArrayView haystack, QByteArrayView needle, qsizetype from = 0);

inline bool contains(QByteArrayView haystack, QByteArrayView needle) {
    return find(haystack, needle) >= 0;
}

// Non-overlapping occurrences, counted no further than `cap`; `first` is where the first is.
int occurrences(QByteArrayView haystack, QByteArrayView needle, int cap, qsizetype *first);

} // namespace WorkspaceByteSearch
