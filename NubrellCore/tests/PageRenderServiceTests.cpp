/*
 * Renders small documents through the service and checks three things: that the awaited and the
 * synchronous form give one page, that the typography alone decides which theme sheet is in it,
 * and that a registered provider is asked just when the request says so. The fixture builds the
 * requests and empties the shared extension registry around each test. Tests that need a provider
 * install a counting one and keep their own pointer to it, so its counter can be read after the
 * render. Pages are compared with their nonces masked.
 */
#include "CorvaneTypography.h"
#include "NubrellExtensionRegistry.h"
#include "PageRenderService.h"
#include "TestSupport.h"
#include "foundation/CancellationError.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

using Service = PageRenderService;

// Counts its questions; answers with a marked style sheet, or fails.
class CountingProvider : public RenderCustomizationProviding {
public:
    explicit CountingProvider(bool fails) : m_fails(fails) {}
    QString identifier() const override { return QStringLiteral("test.counting"); }
    QString displayName() const override { return QStringLiteral("Counting"); }
    QCoro::Task<RenderCustomization> customization(RenderContext) override {
        // Counted before the failure below, so a provider that throws still shows that it was
        // asked.
        ++asked;
        // The co_return makes this function a coroutine: the exception is kept in the task and
        // comes out where the task is awaited, not at the call.
        if (m_fails)
            throw std::runtime_error("no theme");
        co_return RenderCustomization(QStringLiteral("counting"), QStringLiteral(".provider-css{}"), {});
    }
    int asked = 0;

private:
    bool m_fails;
};

// Every page carries its own script nonce; apart from it two renders of one request are equal.
QString withoutNonce(QString page) {
    // The group holds what stands between the word and the digits: a hyphen in the policy, an
    // equals sign with or without a quote in an attribute. It is written back, so nonce="<32
    // digits>" turns into nonce="N" and a change in the surrounding markup still counts as a
    // difference.
    static const QRegularExpression nonce(QStringLiteral("nonce([-=]\"?)[0-9A-F]{32}"));
    return page.replace(nonce, QStringLiteral("nonce\\1N"));
}

// Pages carry megabytes of library script: a failure names the first difference only.
::testing::AssertionResult samePage(const QString &a, const QString &b) {
    const QString x = withoutNonce(a), y = withoutNonce(b);
    if (x == y)
        return ::testing::AssertionSuccess();
    qsizetype at = 0;
    // Both lengths bound the scan, so a page that is the beginning of the other one stops at its
    // own end: "abc" against "abcd" differs at 3, with an empty excerpt for the shorter.
    while (at < x.size() && at < y.size() && x[at] == y[at])
        ++at;
    return ::testing::AssertionFailure() << "pages differ at " << at << ": \"" << x.mid(at, 60).toStdString()
                                         << "\" against \"" << y.mid(at, 60).toStdString() << '"';
}

class PageRenderServiceTest : public ::testing::Test {
protected:
    void SetUp() override { NubrellExtensionRegistry::resetForTesting(); }
    void TearDown() override { NubrellExtensionRegistry::resetForTesting(); }

    static Service::Request request(Service::Typography typography, Service::Provider provider) {
        return {.markdown = QStringLiteral("# Notes\n\nBody text.\n"),
                .context = RenderContext(std::nullopt, QStringLiteral("Notes"), RenderPurpose::htmlExport),
                .typography = typography,
                .provider = provider};
    }
};

// The synchronous form is the same road as the awaited one: the same page for the same request.
TEST_F(PageRenderServiceTest, BothFormsGiveThePurposesTypography) {
    struct Case {
        const char *name;
        Service::Typography typography;
        QString themeCSS;
    };
    const QString reader = CorvaneTypography::readerThemeCSS();
    const QString pdf = CorvaneTypography::pdfThemeCSS();
    for (const Case &c : {Case{"none", Service::Typography::none, QString()},
                          Case{"reader", Service::Typography::reader, reader},
                          Case{"pdf", Service::Typography::pdf, pdf}}) {
        SCOPED_TRACE(c.name);
        const QString now = Service::renderNow(request(c.typography, Service::Provider::none));
        EXPECT_TRUE(samePage(TestSupport::await(Service::render(request(c.typography, Service::Provider::none))), now));
        EXPECT_TRUE(now.contains(QStringLiteral("<title>Notes</title>")));
        EXPECT_TRUE(now.contains(QStringLiteral("Body text.")));
        // For "none" the expected sheet is empty and equals neither theme, so both checks demand
        // absence; for the other two cases one sheet must be there and the other must not.
        EXPECT_EQ(now.contains(reader), c.themeCSS == reader);
        EXPECT_EQ(now.contains(pdf), c.themeCSS == pdf);
    }
}

// A request that names no provider asks none, even a registered one that would fail.
TEST_F(PageRenderServiceTest, OnlyARequestForTheRegisteredProviderAsksIt) {
    struct Case {
        const char *name;
        Service::Provider provider;
        bool fails;
        int asked;
        bool styled;
    };
    for (const Case &c : {Case{"none", Service::Provider::none, false, 0, false},
                          Case{"none, failing provider", Service::Provider::none, true, 0, false},
                          Case{"first registered", Service::Provider::firstRegistered, false, 1, true}}) {
        SCOPED_TRACE(c.name);
        auto provider = std::make_shared<CountingProvider>(c.fails);
        // The registry is emptied per test, not per round, so the last case relies on this call
        // replacing the earlier providers: were they kept in front, the first registered one would
        // be another object and this counter would stay at 0.
        NubrellExtensionRegistry::install({provider}, {});
        const QString page = TestSupport::await(Service::render(request(Service::Typography::none, c.provider)));
        EXPECT_EQ(provider->asked, c.asked);
        EXPECT_EQ(page.contains(QStringLiteral(".provider-css{}")), c.styled);
        if (c.provider == Service::Provider::none) {
            // Compared only without a provider, because the synchronous form throws when the
            // request asks for the registered one.
            EXPECT_TRUE(samePage(Service::renderNow(request(Service::Typography::none, c.provider)), page));
        }
        // Read a second time because the synchronous render has run in between and must not have
        // asked the provider either.
        EXPECT_EQ(provider->asked, c.asked);
    }
}

TEST_F(PageRenderServiceTest, TheSynchronousFormRefusesWhatItCannotDo) {
    NubrellExtensionRegistry::install({std::make_shared<CountingProvider>(false)}, {});
    // A working provider is installed, so the refusal comes from the form of the call and not from
    // an empty registry.
    EXPECT_THROW(Service::renderNow(request(Service::Typography::none, Service::Provider::firstRegistered)),
                 std::logic_error);
    Service::Request cancelled = request(Service::Typography::none, Service::Provider::none);
    // Cancelled before the render starts, so the outcome does not depend on timing.
    cancelled.token.cancel();
    EXPECT_THROW(Service::renderNow(cancelled), CancellationError);
}

} // namespace
