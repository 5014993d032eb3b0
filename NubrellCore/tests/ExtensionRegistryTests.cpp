/*
 * Drives the process-wide extension registry with fake services and watches its revision counter.
 * Providers and exporters are installed together as lists and the PDF preview renderer on its own;
 * an install or reset replaces what it covers, then raises the revision by one and signals it,
 * even when nothing differs. The fake providers and exporters carry only an id, which is how the
 * cases tell which service is installed.
 */
#include "NubrellExtensionRegistry.h"
#include "TestSupport.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <limits>

namespace {

class FakeProvider : public RenderCustomizationProviding {
public:
    explicit FakeProvider(QString id) : m_id(std::move(id)) {}
    QString identifier() const override { return m_id; }
    QString displayName() const override { return m_id; }
    QCoro::Task<RenderCustomization> customization(RenderContext) override { co_return RenderCustomization::none(); }

private:
    QString m_id;
};

class FakeExporter : public DocumentExporting {
public:
    explicit FakeExporter(QString id) : m_id(std::move(id)) {}
    ExportFormat format() const override { return ExportFormat(m_id, m_id, QStringLiteral("x"), QStringLiteral("text/x")); }
    QCoro::Task<void> exportDocument(ExportRequest) override { co_return; }

private:
    QString m_id;
};

// The using-declaration keeps any other renderPDF overloads of the base visible, which the
// override below would hide.
class FakeRenderer : public PDFPreviewRendering {
public:
    using PDFPreviewRendering::renderPDF;
    QCoro::Task<QByteArray> renderPDF(QString, std::optional<QUrl>, PDFExportPreset) override { co_return QByteArray("%PDF"); }
};

QStringList exporterIds() {
    QStringList ids;
    for (const auto &e : NubrellExtensionRegistry::exporters())
        ids << e->format().identifier();
    return ids;
}

QStringList providerIds() {
    QStringList ids;
    for (const auto &p : NubrellExtensionRegistry::customizationProviders())
        ids << p->identifier();
    return ids;
}

// Every case starts from a process that has installed nothing.
class ExtensionRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { NubrellExtensionRegistry::resetForTesting(); }
    void TearDown() override { NubrellExtensionRegistry::resetForTesting(); }
};

TEST_F(ExtensionRegistryTest, StartsEmptyAtRevisionZero) {
    EXPECT_EQ(NubrellExtensionRegistry::runtimeState().revision(), 0u);
    // Two calls give the same object, so observers can keep a reference to it.
    EXPECT_EQ(&NubrellExtensionRegistry::runtimeState(), &NubrellExtensionRegistry::runtimeState());
    EXPECT_TRUE(NubrellExtensionRegistry::customizationProviders().empty());
    EXPECT_TRUE(NubrellExtensionRegistry::exporters().empty());
    EXPECT_EQ(NubrellExtensionRegistry::pdfPreviewRenderer(), nullptr);
}

TEST_F(ExtensionRegistryTest, EveryOperationAdvancesTheRevisionOnceAfterItsChanges) {
    auto &state = NubrellExtensionRegistry::runtimeState();
    // What observers see when they are told: the new revision and the registry already changed.
    std::vector<std::tuple<quint64, QStringList, QStringList, bool>> seen;
    // Context object of the connection: it is destroyed before `seen`, which ends the connection
    // while the lambda's references are still valid.
    QObject observer;
    QObject::connect(&state, &NubrellExtensionRuntimeState::revisionChanged, &observer, [&](quint64 revision) {
        // The lists are read inside the signal, so a notification sent before the change would
        // record the old ids.
        seen.emplace_back(revision, providerIds(), exporterIds(), NubrellExtensionRegistry::pdfPreviewRenderer() != nullptr);
    });
    const auto provider = std::make_shared<FakeProvider>(QStringLiteral("kesto.theme.a"));
    const NubrellExtensionRegistry::Exporters exporters{std::make_shared<FakeExporter>(QStringLiteral("html")),
                                                       std::make_shared<FakeExporter>(QStringLiteral("pdf"))};
    auto first = std::make_shared<FakeRenderer>();
    // Only a weak reference is kept and the shared one is moved in below, so expiry shows that the
    // registry let go.
    const std::weak_ptr<FakeRenderer> firstWeak = first;
    const auto second = std::make_shared<FakeRenderer>();

    NubrellExtensionRegistry::install({provider}, exporters);
    NubrellExtensionRegistry::installPDFPreviewRenderer(std::move(first));
    NubrellExtensionRegistry::installPDFPreviewRenderer(second);
    EXPECT_TRUE(firstWeak.expired()); // the replaced renderer is released
    EXPECT_EQ(NubrellExtensionRegistry::pdfPreviewRenderer(), second);
    NubrellExtensionRegistry::install({provider}, exporters); // the same lists again
    // Clears providers and exporters but leaves the renderer; reset() removes the renderer too.
    NubrellExtensionRegistry::resetServices();
    NubrellExtensionRegistry::resetServices(); // already empty
    NubrellExtensionRegistry::reset();
    NubrellExtensionRegistry::reset(); // already empty

    const QStringList none;
    const QStringList themes{QStringLiteral("kesto.theme.a")};
    const QStringList formats{QStringLiteral("html"), QStringLiteral("pdf")};
    // One row per call above: the repeated install is revision 4 with unchanged content,
    // resetServices gives 5 and 6 with the renderer still there, and reset gives 7 and 8 without
    // it.
    const std::vector<std::tuple<quint64, QStringList, QStringList, bool>> expected{
        {1, themes, formats, false}, {2, themes, formats, true}, {3, themes, formats, true},
        {4, themes, formats, true},  {5, none, none, true},      {6, none, none, true},
        {7, none, none, false},      {8, none, none, false},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(state.revision(), 8u);
}

TEST_F(ExtensionRegistryTest, AServiceInUseOutlivesItsReplacement) {
    NubrellExtensionRegistry::install({}, {std::make_shared<FakeExporter>(QStringLiteral("old"))});
    // A copy of the shared pointer, which is what keeps the exporter alive once the list is
    // replaced.
    const std::shared_ptr<DocumentExporting> running = NubrellExtensionRegistry::exporters().front();
    NubrellExtensionRegistry::install({}, {std::make_shared<FakeExporter>(QStringLiteral("new"))});
    EXPECT_EQ(running->format().identifier(), QStringLiteral("old"));
    EXPECT_EQ(exporterIds(), QStringList{QStringLiteral("new")});
}

TEST_F(ExtensionRegistryTest, RevisionWrapsToZero) {
    auto &state = NubrellExtensionRegistry::runtimeState();
    // Set before the spy exists, so the spy counts just the three operations that follow.
    state.setRevisionForTesting(std::numeric_limits<quint64>::max() - 1);
    QSignalSpy spy(&state, &NubrellExtensionRuntimeState::revisionChanged);
    NubrellExtensionRegistry::resetServices();
    NubrellExtensionRegistry::reset();
    NubrellExtensionRegistry::installPDFPreviewRenderer(std::make_shared<FakeRenderer>());
    // From the maximum minus 1 the three steps give the maximum, 0 and 1: unsigned overflow is
    // defined to wrap.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy[0][0].value<quint64>(), std::numeric_limits<quint64>::max());
    EXPECT_EQ(spy[1][0].value<quint64>(), 0u);
    EXPECT_EQ(spy[2][0].value<quint64>(), 1u);
}

TEST_F(ExtensionRegistryTest, RevisionIsAnObservableQtProperty) {
    auto &state = NubrellExtensionRegistry::runtimeState();
    const QMetaObject *meta = state.metaObject();
    // The lookup is by name at run time; a missing property has index -1 and gives an invalid
    // QMetaProperty.
    const QMetaProperty revision = meta->property(meta->indexOfProperty("revision"));
    ASSERT_TRUE(revision.isValid());
    // Read-only as a property: code that goes through the meta-object can watch the revision but
    // cannot set it.
    EXPECT_FALSE(revision.isWritable());
    EXPECT_EQ(revision.notifySignal().name(), QByteArray("revisionChanged"));
    NubrellExtensionRegistry::resetServices();
    EXPECT_EQ(state.property("revision").value<quint64>(), 1u);
}

} // namespace
