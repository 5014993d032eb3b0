/*
 * Builds throwaway folders with chosen contents and checks what Bundle reports about them: the
 * values of Info.plist, the resources it finds and whether the folder opens as a bundle. The
 * constructor accepts a folder whose property list is missing or unusable and then reports an
 * empty dictionary, while Bundle::open answers with an optional that is empty for a path that is
 * not a folder. The last test leaves the scratch folders and reads the real build output, so it
 * needs a finished build and the xmllint tool.
 */
#include "TestSupport.h"
#include "foundation/Bundle.h"

#include <QDir>

using Platform::Bundle;

namespace {

// Three entries, one of them an empty string, so that a lookup can tell an empty value from a
// missing key.
const QByteArray kInfo =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>Name</key><string>Fixture</string>"
    "<key>Count</key><integer>3</integer>"
    "<key>Empty</key><string></string>"
    "</dict></plist>";

TEST(BundleTest, InfoValuesComeFromTheFolderInfoPlist) {
    TestSupport::ScratchDir dir;
    dir.write(QStringLiteral("Info.plist"), kInfo);
    const Bundle bundle(dir.path());
    EXPECT_EQ(bundle.infoValue(QStringLiteral("Name")), QVariant(QStringLiteral("Fixture")));
    // The type is checked instead of the value because QVariant compares an int 3 and a 64-bit 3
    // as equal.
    EXPECT_EQ(bundle.infoValue(QStringLiteral("Count")).typeId(), QMetaType::LongLong);
    // Present but empty is not absent.
    const QVariant empty = bundle.infoValue(QStringLiteral("Empty"));
    EXPECT_EQ(empty.typeId(), QMetaType::QString);
    EXPECT_TRUE(empty.toString().isEmpty());
    EXPECT_FALSE(bundle.infoValue(QStringLiteral("Missing")).isValid());
    EXPECT_EQ(bundle.infoDictionary().size(), 3);
}

TEST(BundleTest, UnusableInfoPlistGivesAnEmptyDictionary) {
    // The binary case passes its length of 10 because it holds a zero byte; built from the bare
    // literal, the array would stop after the first 8 bytes.
    const std::vector<std::pair<const char *, QByteArray>> cases{
        {"malformed", "<plist><dict><key>Name</key></dict></plist>"},
        {"array root", "<plist><array><string>Name</string></array></plist>"},
        {"binary", QByteArray("bplist00\x00\x01", 10)},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        TestSupport::ScratchDir dir;
        dir.write(QStringLiteral("Info.plist"), bytes);
        EXPECT_TRUE(Bundle(dir.path()).infoDictionary().isEmpty());
        EXPECT_FALSE(Bundle(dir.path()).infoValue(QStringLiteral("Name")).isValid());
    }
    TestSupport::ScratchDir none;
    EXPECT_TRUE(Bundle(none.path()).infoDictionary().isEmpty());
    // Opening a FIFO for reading normally waits for a writer, and none exists here, so a plain
    // open would hang the test.
    TestSupport::ScratchDir fifo;
    fifo.makeFifo(QStringLiteral("Info.plist"));
    EXPECT_TRUE(Bundle(fifo.path()).infoDictionary().isEmpty());
}

TEST(BundleTest, ResourcesAreFoundByNameAndExtension) {
    TestSupport::ScratchDir dir;
    const QString file = dir.write(QStringLiteral("NubrellExtensionBootstrap.plist"), "x");
    dir.write(QStringLiteral("sub/inner.plist"), "x");
    const auto bundle = Bundle::open(dir.path());
    ASSERT_TRUE(bundle.has_value());
    EXPECT_EQ(bundle->pathForResource(QStringLiteral("NubrellExtensionBootstrap"), QStringLiteral("plist")), file);
    EXPECT_EQ(bundle->urlForResource(QStringLiteral("NubrellExtensionBootstrap"), QStringLiteral("plist")),
              QUrl::fromLocalFile(file));
    EXPECT_FALSE(bundle->urlForResource(QStringLiteral("NubrellExtensionBootstrap"), QStringLiteral("xml")));
    // The file sub/inner.plist exists, so the refusal comes from the slash in the name: a resource
    // is looked up directly in the folder.
    EXPECT_FALSE(bundle->urlForResource(QStringLiteral("sub/inner"), QStringLiteral("plist")));
    EXPECT_FALSE(bundle->urlForResource(QString(), QStringLiteral("plist")));
    EXPECT_FALSE(Bundle::open(file).has_value());
    EXPECT_FALSE(Bundle::open(dir.filePath(QStringLiteral("missing"))).has_value());
}

TEST(BundleTest, MainBundleCarriesTheBuiltInfoPlist) {
    const Bundle main = Bundle::main();
    // Comparing QDir objects instead of strings lets two spellings of the same folder match.
    EXPECT_EQ(QDir(main.resourcePath()), QDir(QStringLiteral(CORVANE_BIN_DIR)));
    EXPECT_EQ(main.infoValue(QStringLiteral("CFBundleShortVersionString")),
              QVariant(QStringLiteral(CORVANE_PROJECT_VERSION)));
    EXPECT_EQ(main.infoValue(QStringLiteral("NubrellExtensionBootstrapClass")),
              QVariant(QStringLiteral("NubrellOfficialFeatureBootstrap")));
    // The file is a well-formed property list to an outside reader too, with the same version.
    const auto lint = TestSupport::runTool(
        QStringLiteral("xmllint"),
        {QStringLiteral("--xpath"),
         QStringLiteral("string(/plist/dict/key[.='CFBundleShortVersionString']/following-sibling::*[1])"),
         main.resourcePath() + QStringLiteral("/Info.plist")});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.constData();
    EXPECT_EQ(QString::fromUtf8(lint.out).trimmed(), QStringLiteral(CORVANE_PROJECT_VERSION));
}

} // namespace
