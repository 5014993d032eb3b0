/*
 * Compares two contexts with the source URL matched exactly and the title matched up to canonical
 * equivalence.
 */
#include "RenderContext.h"

#include "TextEquality.h"

bool operator==(const RenderContext &a, const RenderContext &b) {
    if (a.m_sourceURL.has_value() != b.m_sourceURL.has_value())
        return false;
    if (a.m_sourceURL && *a.m_sourceURL != *b.m_sourceURL)
        return false;
    return canonicallyEqual(a.m_title, b.m_title) && a.m_purpose == b.m_purpose;
}
