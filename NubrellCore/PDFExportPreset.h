#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// The page setup of PDF output, stored as JSON {"paper": …, "margins": …}.
class PDFExportPreset {
public:
    enum class Paper { a4, usLetter };
    enum class Margins { standard, compact };

    // Defined in the core library only, so no other library carries a copy of them.
    static const std::array<Paper, 2> allPapers;
    static const std::array<Margins, 2> allMargins;

    PDFExportPreset(Paper paper, Margins margins) : paper(paper), margins(margins) {}

    Paper paper;
    Margins margins;

    static QString rawValue(Paper paper);
    static QString rawValue(Margins margins);
    // Exact, case-sensitive matches; anything else is absent.
    static std::optional<Paper> paperFromRawValue(const QString &raw);
    static std::optional<Margins> marginsFromRawValue(const QString &raw);

    QJsonObject toJsonObject() const;
    QByteArray encode() const;
    // Strict: both members must be present and hold one of their raw values; other members are
    // ignored. Anything else, empty data included, throws DecodingError.
    static PDFExportPreset decode(const QByteArray &json);
    static PDFExportPreset fromJsonObject(const QJsonObject &object);

    friend bool operator==(const PDFExportPreset &a, const PDFExportPreset &b) {
        return a.paper == b.paper && a.margins == b.margins;
    }
};

size_t qHash(PDFExportPreset::Paper paper, size_t seed = 0) noexcept;
size_t qHash(PDFExportPreset::Margins margins, size_t seed = 0) noexcept;
size_t qHash(const PDFExportPreset &preset, size_t seed = 0) noexcept;
