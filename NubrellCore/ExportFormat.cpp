/*
 * Treats two formats as equal when canonicallyEqual accepts all four pairs of strings; one
 * differing field separates them.
 */
#include "ExportFormat.h"

#include "TextEquality.h"

bool operator==(const ExportFormat &a, const ExportFormat &b) {
    return canonicallyEqual(a.m_identifier, b.m_identifier) && canonicallyEqual(a.m_displayName, b.m_displayName) &&
           canonicallyEqual(a.m_filenameExtension, b.m_filenameExtension) &&
           canonicallyEqual(a.m_mimeType, b.m_mimeType);
}
