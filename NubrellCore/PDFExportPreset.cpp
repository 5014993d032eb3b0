/*
 * Converts a page preset to JSON and back, and hashes it. Writing, reading and hashing all go
 * through the rawValue() texts, so those two functions define the stored format. Decoding goes
 * from bytes to a JSON object to the two members, and the first failure throws.
 */
#include "PDFExportPreset.h"

#include "DecodingError.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>

const std::array<PDFExportPreset::Paper, 2> PDFExportPreset::allPapers{Paper::a4, Paper::usLetter};
const std::array<PDFExportPreset::Margins, 2> PDFExportPreset::allMargins{Margins::standard, Margins::compact};

QString PDFExportPreset::rawValue(Paper paper) {
    // Whatever is not a4 becomes "usLetter", so a further paper needs a branch here as well as an
    // entry in allPapers.
    return paper == Paper::a4 ? QStringLiteral("a4") : QStringLiteral("usLetter");
}

QString PDFExportPreset::rawValue(Margins margins) {
    return margins == Margins::standard ? QStringLiteral("standard") : QStringLiteral("compact");
}

std::optional<PDFExportPreset::Paper> PDFExportPreset::paperFromRawValue(const QString &raw) {
    // Comparing with what rawValue() writes keeps both directions in step; a paper left out of
    // allPapers could be written but not read back.
    for (Paper p : allPapers)
        if (raw == rawValue(p))
            return p;
    return std::nullopt;
}

std::optional<PDFExportPreset::Margins> PDFExportPreset::marginsFromRawValue(const QString &raw) {
    for (Margins m : allMargins)
        if (raw == rawValue(m))
            return m;
    return std::nullopt;
}

QJsonObject PDFExportPreset::toJsonObject() const {
    QJsonObject object;
    object.insert(QStringLiteral("paper"), rawValue(paper));
    object.insert(QStringLiteral("margins"), rawValue(margins));
    return object;
}

QByteArray PDFExportPreset::encode() const {
    return QJsonDocument(toJsonObject()).toJson(QJsonDocument::Compact);
}

PDFExportPreset PDFExportPreset::fromJsonObject(const QJsonObject &object) {
    const QJsonValue paperValue = object.value(QStringLiteral("paper"));
    // Tested before toString(), which turns a number or null into an empty text and would make a
    // wrong type look like an unknown paper.
    if (!paperValue.isString())
        throw DecodingError(QStringLiteral("\"paper\" is missing or not a text"));
    const auto paper = paperFromRawValue(paperValue.toString());
    if (!paper)
        throw DecodingError(QStringLiteral("\"paper\" is not a known paper"));
    const QJsonValue marginsValue = object.value(QStringLiteral("margins"));
    if (!marginsValue.isString())
        throw DecodingError(QStringLiteral("\"margins\" is missing or not a text"));
    const auto margins = marginsFromRawValue(marginsValue.toString());
    if (!margins)
        throw DecodingError(QStringLiteral("\"margins\" is not a known margin"));
    return PDFExportPreset(*paper, *margins);
}

PDFExportPreset PDFExportPreset::decode(const QByteArray &json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A top-level array parses without error, hence the isObject() test; object() would otherwise
    // be empty and the message would blame "paper".
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw DecodingError(QStringLiteral("not a JSON object"));
    return fromJsonObject(document.object());
}

size_t qHash(PDFExportPreset::Paper paper, size_t seed) noexcept {
    return ::qHash(PDFExportPreset::rawValue(paper), seed);
}

size_t qHash(PDFExportPreset::Margins margins, size_t seed) noexcept {
    return ::qHash(PDFExportPreset::rawValue(margins), seed);
}

size_t qHash(const PDFExportPreset &preset, size_t seed) noexcept {
    // Covers the same two fields as operator==, so equal presets hash alike under the same seed.
    return qHashMulti(seed, PDFExportPreset::rawValue(preset.paper), PDFExportPreset::rawValue(preset.margins));
}
