#pragma once

#include <QString>

#include <cstddef>
#include <optional>

// Why a page is rendered. The raw value of each case is its name.
enum class RenderPurpose { appPreview, quickLook, htmlExport, pdfExport, docxExport };

QString rawValue(RenderPurpose purpose);
// Exact, case-sensitive match against the five raw values.
std::optional<RenderPurpose> renderPurposeFromRawValue(const QString &raw);

size_t qHash(RenderPurpose purpose, size_t seed = 0) noexcept;
