/*
 * Maps each purpose to its text and back through one switch, so the lookup and the hash follow
 * whatever text that switch returns.
 */
#include "RenderPurpose.h"

#include <QHash>

QString rawValue(RenderPurpose purpose) {
    switch (purpose) {
    case RenderPurpose::appPreview: return QStringLiteral("appPreview");
    case RenderPurpose::quickLook: return QStringLiteral("quickLook");
    case RenderPurpose::htmlExport: return QStringLiteral("htmlExport");
    case RenderPurpose::pdfExport: return QStringLiteral("pdfExport");
    case RenderPurpose::docxExport: return QStringLiteral("docxExport");
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return {};
}

std::optional<RenderPurpose> renderPurposeFromRawValue(const QString &raw) {
    // A new case must also join this list, or its text would give nullopt.
    for (RenderPurpose p : {RenderPurpose::appPreview, RenderPurpose::quickLook, RenderPurpose::htmlExport,
                            RenderPurpose::pdfExport, RenderPurpose::docxExport}) {
        if (raw == rawValue(p))
            return p;
    }
    return std::nullopt;
}

size_t qHash(RenderPurpose purpose, size_t seed) noexcept { return ::qHash(rawValue(purpose), seed); }
