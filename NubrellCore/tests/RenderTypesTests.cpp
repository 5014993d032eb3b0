/*
 * Pins down the small value types that accompany a render: exact raw names, equality over their
 * fields, the JSON form of the PDF preset, and the preset used when a caller gives none. Most
 * tests work on plain values, and the preset ones send them through encode and decode. The last
 * test puts a recording subclass behind the PDF interface to see what the short call hands to the
 * full one.
 */
#include "DecodingError.h"
#include "ExportFormat.h"
#include "PDFExportPreset.h"
#include "PDFPreviewRendering.h"
#include "RenderContext.h"
#include "RenderCustomization.h"
#include "RenderPurpose.h"
#include "TestSupport.h"
#include "foundation/CorvaneError.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Paper = PDFExportPreset::Paper;
using Margins = PDFExportPreset::Margins;

TEST(RenderPurposeTest, RawValuesMatchExactly) {
    EXPECT_EQ(renderPurposeFromRawValue(QStringLiteral("appPreview")), RenderPurpose::appPreview);
    EXPECT_EQ(renderPurposeFromRawValue(QStringLiteral("docxExport")), RenderPurpose::docxExport);
    EXPECT_EQ(rawValue(RenderPurpose::quickLook), QStringLiteral("quickLook"));
    // A wrong capital, an empty text, a trailing blank and an unknown word: parsing neither trims
    // nor folds case, and answers with an empty optional instead of a default.
    for (const char *bad : {"AppPreview", "", "appPreview ", "pdf"})
        EXPECT_FALSE(renderPurposeFromRawValue(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(PDFExportPreset::paperFromRawValue(QStringLiteral("A4")));
    EXPECT_FALSE(PDFExportPreset::marginsFromRawValue(QString()));
    EXPECT_EQ(PDFExportPreset::paperFromRawValue(QStringLiteral("usLetter")), Paper::usLetter);
}

// QString compares code units, under which é as one character differs from e with a combining
// accent. The accent check therefore holds only while the type compares normalised text.
TEST(RenderValueEqualityTest, OptionalFieldsAndOrderMatter) {
    EXPECT_EQ(RenderCustomization::none(), RenderCustomization(std::nullopt, QString(), {}));
    // An absent first field and an empty one are different values, although both hold no text.
    EXPECT_FALSE(RenderCustomization::none() == RenderCustomization(QString(), QString(), {}));
    EXPECT_FALSE(RenderCustomization(std::nullopt, {}, {QStringLiteral("a"), QStringLiteral("b")}) ==
                 RenderCustomization(std::nullopt, {}, {QStringLiteral("b"), QStringLiteral("a")}));
    // Canonically equivalent texts are equal: precomposed é against e + combining acute.
    EXPECT_EQ(RenderCustomization(QStringLiteral("caf\u00E9"), {}, {}),
              RenderCustomization(QStringLiteral("cafe\u0301"), {}, {}));

    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/tmp/a.md"));
    EXPECT_FALSE(RenderContext(url, QStringLiteral("T"), RenderPurpose::appPreview) ==
                 RenderContext(std::nullopt, QStringLiteral("T"), RenderPurpose::appPreview));
    EXPECT_EQ(RenderContext(std::nullopt, QStringLiteral("T"), RenderPurpose::pdfExport),
              RenderContext(std::nullopt, QStringLiteral("T"), RenderPurpose::pdfExport));
    EXPECT_FALSE(RenderContext(url, QStringLiteral("T"), RenderPurpose::pdfExport) ==
                 RenderContext(url, QStringLiteral("T"), RenderPurpose::htmlExport));

    const ExportFormat pdf(QStringLiteral("kesto.export.pdf"), QStringLiteral("PDF Document"), QStringLiteral("pdf"),
                           QStringLiteral("application/pdf"));
    EXPECT_EQ(pdf, ExportFormat(pdf));
    // Only the last field differs from the original, so equality may not stop at the identifier.
    EXPECT_FALSE(pdf == ExportFormat(pdf.identifier(), pdf.displayName(), pdf.filenameExtension(),
                                     QStringLiteral("application/x-pdf")));
}

TEST(PDFExportPresetTest, EncodesAsTwoRawValueMembers) {
    const QJsonObject object =
        QJsonDocument::fromJson(PDFExportPreset(Paper::a4, Margins::standard).encode()).object();
    // The count rules out further members, which the two lookups below would not notice.
    EXPECT_EQ(object.size(), 2);
    EXPECT_EQ(object.value(QStringLiteral("paper")).toString(), QStringLiteral("a4"));
    EXPECT_EQ(object.value(QStringLiteral("margins")).toString(), QStringLiteral("standard"));
    // Runs over every pair of paper and margins, so a new value without a matching raw name in
    // both directions fails here.
    for (Paper p : PDFExportPreset::allPapers)
        for (Margins m : PDFExportPreset::allMargins)
            EXPECT_EQ(PDFExportPreset::decode(PDFExportPreset(p, m).encode()), PDFExportPreset(p, m));
    // Equal presets must hash alike, or a preset used as a key in QHash or QSet would not be found
    // again.
    EXPECT_EQ(qHash(PDFExportPreset(Paper::a4, Margins::compact)), qHash(PDFExportPreset(Paper::a4, Margins::compact)));
}

TEST(PDFExportPresetTest, DecodingIsStrict) {
    // Strict about the two members, yet their order is free and an unknown member is ignored.
    EXPECT_EQ(PDFExportPreset::decode(R"({"margins":"compact","paper":"usLetter","extra":1})"),
              PDFExportPreset(Paper::usLetter, Margins::compact));
    // In turn: a missing member, an unknown name (the raw value is usLetter), a number, a null, an
    // array in place of the object, empty input, text that is no JSON, and keys with capitals. All
    // must end in the same exception type and none in a default preset.
    for (const char *bad : {R"({"paper":"a4"})", R"({"paper":"letter","margins":"standard"})",
                            R"({"paper":4,"margins":"standard"})", R"({"paper":"a4","margins":null})",
                            R"(["a4","standard"])", "", "not json", R"({"Paper":"a4","Margins":"standard"})"}) {
        EXPECT_THROW(PDFExportPreset::decode(QByteArray(bad)), DecodingError) << bad;
    }
}

// Records what the three-argument form receives.
class RecordingRenderer : public PDFPreviewRendering {
public:
    using PDFPreviewRendering::renderPDF;
    std::optional<PDFExportPreset> received;
    QString receivedHTML;
    bool fail = false;

    QCoro::Task<QByteArray> renderPDF(QString html, std::optional<QUrl>, PDFExportPreset preset) override {
        // Stored before the possible throw, so the arguments can be read after a failed call too.
        received = preset;
        receivedHTML = html;
        if (fail)
            throw CorvaneError(QStringLiteral("renderer failed"));
        co_return QByteArrayLiteral("%PDF-");
    }
};

TEST(PDFPreviewRenderingTest, TwoArgumentFormUsesA4StandardAndPassesFailuresOn) {
    RecordingRenderer renderer;
    // The short overload can be called on this class only because of its using-declaration; the
    // override alone would hide the base's overloads of that name.
    EXPECT_EQ(TestSupport::await(renderer.renderPDF(QStringLiteral("<p>x</p>"), std::nullopt)),
              QByteArrayLiteral("%PDF-"));
    // The recorded preset is an optional, so this also fails if the three-argument form was never
    // reached.
    EXPECT_EQ(renderer.received, PDFExportPreset(Paper::a4, Margins::standard));
    EXPECT_EQ(renderer.receivedHTML, QStringLiteral("<p>x</p>"));

    renderer.fail = true;
    // Caught by hand because the message matters as well: the error has to pass through the
    // forwarding call with its type and text unchanged.
    try {
        TestSupport::await(renderer.renderPDF(QStringLiteral("p"), std::nullopt));
        ADD_FAILURE() << "no failure";
    } catch (const CorvaneError &e) {
        EXPECT_EQ(e.errorDescription(), QStringLiteral("renderer failed"));
    }
}

} // namespace
