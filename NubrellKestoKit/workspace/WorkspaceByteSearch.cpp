/*
 * Tests sixteen candidate starts at once by the needle's first and last bytes where SSE2 is
 * available, and leaves the rest of the text to memmem; counting is repeated finding.
 */
#include "workspace/WorkspaceByteSearch.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace WorkspaceByteSearch {

qsizetype find(QByteArrayView haystack, QByteArrayView needle, qsizetype from) {
    if (from > haystack.size())
        return -1;
    const char *const text = haystack.data() + from;
    const size_t length = size_t(haystack.size() - from), m = size_t(needle.size());
    size_t i = 0;
#if defined(__SSE2__)
    // For a one-byte needle m - 2 would wrap around below, so it goes straight to memmem.
    if (m >= 2) {
        const __m128i first = _mm_set1_epi8(needle[0]), last = _mm_set1_epi8(needle[qsizetype(m) - 1]);
        // Both loads must end inside the text: with a 3-byte needle and 20 bytes of text, one
        // block tests starts 0 to 15 and memmem goes on from 16.
        for (; i + m - 1 + 16 <= length; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i + m - 1));
            unsigned mask =
                unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
            while (mask) {
                const unsigned bit = unsigned(__builtin_ctz(mask));
                if (std::memcmp(text + i + bit + 1, needle.data() + 1, m - 2) == 0)
                    return from + qsizetype(i + bit);
                mask &= mask - 1;
            }
        }
    }
#endif
    const void *hit = ::memmem(text + i, length - i, needle.data(), m);
    return hit ? static_cast<const char *>(hit) - haystack.data() : -1;
}

int occurrences(QByteArrayView haystack, QByteArrayView needle, int cap, qsizetype *first) {
    int count = 0;
    *first = find(haystack, needle);
    // Steps past the whole match, so "aa" counts twice in "aaaa", not three times.
    for (qsizetype at = *first; at >= 0 && count < cap; at = find(haystack, needle, at + needle.size()))
        ++count;
    return count;
}

} // namespace WorkspaceByteSearch
