/*
 * Supplies the shared empty customization and compares two customizations by canonical text
 * equality, so composed and decomposed accents match.
 */
#include "RenderCustomization.h"

#include "TextEquality.h"

const RenderCustomization &RenderCustomization::none() {
    static const RenderCustomization value(std::nullopt, QString(), QStringList());
    return value;
}

bool operator==(const RenderCustomization &a, const RenderCustomization &b) {
    // No identifier differs from an empty identifier.
    if (a.m_identifier.has_value() != b.m_identifier.has_value())
        return false;
    if (a.m_identifier && !canonicallyEqual(*a.m_identifier, *b.m_identifier))
        return false;
    // Class names must match in order and number.
    return canonicallyEqual(a.m_additionalCSS, b.m_additionalCSS) &&
           canonicallyEqual(a.m_articleClassNames, b.m_articleClassNames);
}
