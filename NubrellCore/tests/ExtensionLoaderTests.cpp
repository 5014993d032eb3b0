/*
 * Runs the loader on scratch bundles and counts how often it calls install() on classes registered
 * in this executable. The loader looks for a class name in Info.plist first and then in
 * NubrellExtensionBootstrap.plist, finds the class in NubrellClassRegistry and calls its
 * install(); a failure on the way shows as a count of 0, not as an error. The last case goes
 * further, with a class from a shared library whose install() fills the real extension registry.
 * Counters and registry are shared by the process, so they are reset around each test.
 */
#include "FixtureLibraryBootstrap.h"
#include "NubrellClassRegistry.h"
#include "NubrellExtensionLoader.h"
#include "NubrellExtensionRegistry.h"
#include "TestSupport.h"

#include <QFileInfo>

#include <chrono>
#include <dlfcn.h>

namespace {

int bootstrapInstalls = 0;
int plainInstalls = 0;

// Registered in this executable under "LoaderTestBootstrap".
class LoaderTestBootstrap : public NubrellExtensionBootstrapping {
public:
    static void install() { ++bootstrapInstalls; }
};

// Exists under a name, with an install() of its own, but does not declare the conformance.
class LoaderTestPlainClass {
public:
    static void install() { ++plainInstalls; }
};

} // namespace

// Registration stands outside the anonymous namespace and needs no call from a test: both names
// are already known when the cases run.
NUBRELL_REGISTER_CLASS(LoaderTestBootstrap, "LoaderTestBootstrap")
NUBRELL_REGISTER_CLASS(LoaderTestPlainClass, "LoaderTestPlainClass")

namespace {

QByteArray plist(const QByteArray &body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}
// `value` is the complete XML element, not just its text, so a case can give the key a number, a
// bool or an array.
QByteArray infoWith(const QByteArray &value) {
    return plist("<dict><key>CFBundleName</key><string>Fixture</string>"
                 "<key>NubrellExtensionBootstrapClass</key>" + value + "</dict>");
}
// The "Other" member names a registered class as a decoy: the loader must read the BootstrapClass
// member and not take the first string.
QByteArray resourceWith(const QByteArray &value) {
    return plist("<dict><key>Other</key><string>LoaderTestPlainClass</string><key>BootstrapClass</key>" + value + "</dict>");
}

const QByteArray kNoKeyInfo = plist("<dict><key>CFBundleName</key><string>Fixture</string></dict>");
const QByteArray kGoodResource = resourceWith("<string>LoaderTestBootstrap</string>");

struct LoaderCase {
    const char *name;
    std::optional<QByteArray> info;     // Info.plist, when the bundle has one
    std::optional<QByteArray> resource; // NubrellExtensionBootstrap.plist, when it has one
    // Installs of LoaderTestBootstrap alone; the plain class must stay at 0 in each case.
    int expectedInstalls;
};

// Every case starts with no installs counted and a registry that has installed nothing.
class ExtensionLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { forget(); }
    void TearDown() override { forget(); }
    static void forget() {
        bootstrapInstalls = 0;
        plainInstalls = 0;
        NubrellExtensionRegistry::resetForTesting();
    }
};

TEST_F(ExtensionLoaderTest, FindsTheNamedClassOrStopsSilently) {
    // What decides the fallback is whether Info.plist gives a string. A missing, malformed or
    // non-string entry, such as the integer 7, lets the resource decide, but a string ends the
    // search even when it is empty or names no class: "NoSuchClass" beside a good resource
    // installs nothing. Names match exactly, with no trimming or change of case.
    const std::vector<LoaderCase> cases{
        {"empty bundle", std::nullopt, std::nullopt, 0},
        {"info names the class", infoWith("<string>LoaderTestBootstrap</string>"), std::nullopt, 1},
        {"info wins over the resource", infoWith("<string>LoaderTestBootstrap</string>"),
         resourceWith("<string>NoSuchClass</string>"), 1},
        {"info without the key, resource names it", kNoKeyInfo, kGoodResource, 1},
        {"no info, resource names it", std::nullopt, kGoodResource, 1},
        {"info number, resource names it", infoWith("<integer>7</integer>"), kGoodResource, 1},
        {"info bool, resource names it", infoWith("<true/>"), kGoodResource, 1},
        {"info array of the name, resource names it", infoWith("<array><string>LoaderTestBootstrap</string></array>"),
         kGoodResource, 1},
        {"malformed info, resource names it", QByteArray("<plist><dict><key>x</key></dict>"), kGoodResource, 1},
        {"info number, no resource", infoWith("<integer>7</integer>"), std::nullopt, 0},
        {"empty info name stops before the resource", infoWith("<string></string>"), kGoodResource, 0},
        {"leading space", infoWith("<string> LoaderTestBootstrap</string>"), std::nullopt, 0},
        {"trailing space", infoWith("<string>LoaderTestBootstrap </string>"), std::nullopt, 0},
        {"other letter case", infoWith("<string>loadertestbootstrap</string>"), std::nullopt, 0},
        {"unknown class", infoWith("<string>NoSuchClass</string>"), kGoodResource, 0},
        {"class that does not conform", infoWith("<string>LoaderTestPlainClass</string>"), std::nullopt, 0},
        {"resource malformed", std::nullopt, QByteArray("<plist><dict><key>BootstrapClass</key>"), 0},
        {"resource binary", std::nullopt, QByteArray("bplist00\xD1\x01\x02", 11), 0},
        {"resource array root", std::nullopt, plist("<array><string>LoaderTestBootstrap</string></array>"), 0},
        {"resource without the member", std::nullopt, plist("<dict><key>Class</key><string>LoaderTestBootstrap</string></dict>"), 0},
        {"resource member not text", std::nullopt, resourceWith("<data>TG9hZGVy</data>"), 0},
        {"resource empty name", std::nullopt, resourceWith("<string/>"), 0},
        {"resource names a class that does not conform", std::nullopt, resourceWith("<string>LoaderTestPlainClass</string>"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ScratchDir dir;
        if (c.info)
            dir.write(QStringLiteral("Info.plist"), *c.info);
        if (c.resource)
            dir.write(QStringLiteral("NubrellExtensionBootstrap.plist"), *c.resource);
        // SetUp runs once for the whole table, so the count is cleared per case. plainInstalls is
        // left to add up, since it must never leave 0.
        bootstrapInstalls = 0;
        NubrellExtensionLoader::loadConfiguredModule(Platform::Bundle(dir.path()));
        EXPECT_EQ(bootstrapInstalls, c.expectedInstalls);
        EXPECT_EQ(plainInstalls, 0);
    }
    // None of this touched the registry.
    EXPECT_EQ(NubrellExtensionRegistry::runtimeState().revision(), 0u);
}

TEST_F(ExtensionLoaderTest, UnreadableResourcesFailWithoutBlocking) {
    TestSupport::ScratchDir fifo;
    // Opening a FIFO for reading in blocking mode waits for a writer, and none comes here.
    fifo.makeFifo(QStringLiteral("NubrellExtensionBootstrap.plist"));
    TestSupport::ScratchDir folder;
    // The inner file makes a directory that bears the resource's name, so the path exists but
    // holds no readable plist.
    folder.write(QStringLiteral("NubrellExtensionBootstrap.plist/inner"), kGoodResource);
    TestSupport::ScratchDir fifoInfo;
    fifoInfo.makeFifo(QStringLiteral("Info.plist"));
    fifoInfo.write(QStringLiteral("NubrellExtensionBootstrap.plist"), kGoodResource);

    const auto start = std::chrono::steady_clock::now();
    NubrellExtensionLoader::loadConfiguredModule(Platform::Bundle(fifo.path()));
    NubrellExtensionLoader::loadConfiguredModule(Platform::Bundle(folder.path()));
    EXPECT_EQ(bootstrapInstalls, 0);
    // An Info.plist that cannot be read is no Info.plist: the resource is used.
    NubrellExtensionLoader::loadConfiguredModule(Platform::Bundle(fifoInfo.path()));
    EXPECT_EQ(bootstrapInstalls, 1);
    // Catches a delay; a loader stuck in an open call would hang before this line.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(ExtensionLoaderTest, ClassRegistryKeepsTheFirstRegistrationOfAName) {
    const auto entry = NubrellClassRegistry::lookup(QStringLiteral("LoaderTestBootstrap"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(entry->conformsToBootstrapping);
    // Registering a taken name returns false and leaves the first entry in place; with
    // replacement, the next lookup would report a class that does not conform.
    EXPECT_FALSE(NubrellClassRegistry::registerClass<LoaderTestPlainClass>(QStringLiteral("LoaderTestBootstrap")));
    EXPECT_TRUE(NubrellClassRegistry::lookup(QStringLiteral("LoaderTestBootstrap"))->conformsToBootstrapping);
    const auto plain = NubrellClassRegistry::lookup(QStringLiteral("LoaderTestPlainClass"));
    ASSERT_TRUE(plain.has_value());
    EXPECT_FALSE(plain->conformsToBootstrapping);
    // The class has an install() of its own, yet the entry holds no pointer to it, because only a
    // declared conformance counts.
    EXPECT_EQ(plain->install, nullptr);
    // An empty name is refused even for a conforming class.
    EXPECT_FALSE(NubrellClassRegistry::registerClass<LoaderTestBootstrap>(QString()));
    EXPECT_FALSE(NubrellClassRegistry::lookup(QString()).has_value());
}

TEST_F(ExtensionLoaderTest, BootstrapClassOfASharedLibraryIsFoundByNameAndInstalled) {
    // Nothing in this executable refers to the fixture library's code; only its registration
    // under a name makes it reachable.
    const auto entry = NubrellClassRegistry::lookup(QString::fromUtf8(kFixtureLibraryBootstrapName));
    ASSERT_TRUE(entry.has_value()) << "the linker dropped the fixture library's registration";
    ASSERT_TRUE(entry->install);
    Dl_info where{};
    // dladdr returns 0 on failure; otherwise it reports the file that holds the function's
    // address, which shows that the code lives in the library and not in this executable.
    ASSERT_NE(::dladdr(reinterpret_cast<const void *>(entry->install), &where), 0);
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(where.dli_fname)).fileName(), QStringLiteral("libNubrellLoaderFixture.so"));

    TestSupport::ScratchDir dir;
    dir.write(QStringLiteral("Info.plist"), infoWith(QByteArray("<string>") + kFixtureLibraryBootstrapName + "</string>"));
    NubrellExtensionLoader::loadConfiguredModule(Platform::Bundle(dir.path()));

    // Its install filled the one registry this executable reads.
    EXPECT_EQ(NubrellExtensionRegistry::runtimeState().revision(), 1u);
    ASSERT_EQ(NubrellExtensionRegistry::exporters().size(), 1u);
    EXPECT_EQ(NubrellExtensionRegistry::exporters().front()->format(), fixtureLibraryExportFormat());
}

} // namespace
