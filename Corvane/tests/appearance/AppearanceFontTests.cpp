/*
 * Checks that the display and mono fonts come from the bundled files, and that system faces of the
 * right kind step in when a file is missing or unreadable. A test resets the registration with the
 * files it wants, then asks for fonts. The family is read through QFontInfo, which reports the
 * face actually matched, where QFont would only repeat the name asked for.
 */
#include "CorvaneTypography.h"
#include "TestSupport.h"
#include "appearance/CorvaneAppearance.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>

namespace {

QUrl bundleFont(const QString &fileName) {
    for (const QUrl &url : CorvaneTypography::appFontURLs())
        if (url.fileName() == fileName)
            return url;
    // An unknown name marks the test as failed but lets it go on with an empty URL; an ASSERT
    // can't be used in a function that returns a value.
    ADD_FAILURE() << "the core bundle lacks " << fileName.toStdString();
    return {};
}

// Registration is once per process; each test starts from a fresh registration of the files it
// names and leaves the bundle's files registered for the next.
class AppearanceFontTest : public ::testing::Test {
protected:
    void TearDown() override { CorvaneAppearance::resetFontsForTesting(CorvaneTypography::appFontURLs()); }

    // A bundle folder holding only the named font files, copied from the core bundle.
    QList<QUrl> fixtureBundle(const QStringList &fileNames) {
        QList<QUrl> urls;
        for (const QString &name : fileNames) {
            const QString target = m_bundle.filePath(name);
            // QFile::copy doesn't overwrite, so a name already in the folder fails here. A test
            // that builds several bundles has to remove the files in between.
            EXPECT_TRUE(QFile::copy(bundleFont(name).toLocalFile(), target));
            urls.append(QUrl::fromLocalFile(target));
        }
        return urls;
    }

    TestSupport::ScratchDir m_bundle;
};

TEST_F(AppearanceFontTest, BundledFacesAtPixelSizesRegisteredOnce) {
    CorvaneAppearance::resetFontsForTesting(CorvaneTypography::appFontURLs());
    ASSERT_EQ(CorvaneTypography::appFontURLs().size(), 2);
    for (int size : {11, 13, 34, 52}) {
        const QFont display = CorvaneAppearance::displayFont(size);
        const QFont mono = CorvaneAppearance::monoFont(size);
        EXPECT_EQ(QFontInfo(display).family(), "Instrument Serif");
        EXPECT_EQ(QFontInfo(mono).family(), "IBM Plex Mono");
        EXPECT_EQ(display.pixelSize(), size);
        EXPECT_EQ(mono.pixelSize(), size);
    }
    // Eight font requests, two at each of four sizes, have caused one registration.
    EXPECT_EQ(CorvaneAppearance::fontRegistrationRuns(), 1);
}

TEST_F(AppearanceFontTest, MissingFontFilesFallBackToSystemFaces) {
    struct Case {
        QStringList bundled;
        bool displayIsInstrument;
        bool monoIsPlex;
    };
    const Case cases[] = {
        {{"IBMPlexMono.ttf"}, false, true},
        {{"InstrumentSerif.ttf"}, true, false},
        {{}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bundled.join(",").toStdString());
        CorvaneAppearance::resetFontsForTesting(fixtureBundle(c.bundled));
        const QFont display = CorvaneAppearance::displayFont(34);
        const QFont mono = CorvaneAppearance::monoFont(11);
        EXPECT_EQ(display.pixelSize(), 34);
        EXPECT_EQ(mono.pixelSize(), 11);
        EXPECT_EQ(QFontInfo(display).family() == "Instrument Serif", c.displayIsInstrument);
        EXPECT_EQ(QFontInfo(mono).family() == "IBM Plex Mono", c.monoIsPlex);
        // System families differ between machines, so a fallback is judged by its kind, a serif
        // hint here and fixed pitch below, and not by name.
        if (!c.displayIsInstrument) {
            EXPECT_EQ(display.styleHint(), QFont::Serif);
        }
        if (!c.monoIsPlex) {
            EXPECT_TRUE(QFontInfo(mono).fixedPitch()) << QFontInfo(mono).family().toStdString();
            EXPECT_EQ(mono.weight(), QFont::Normal);
        }
        // The reset starts the count again, so each case sees 1, even the one with no files.
        EXPECT_EQ(CorvaneAppearance::fontRegistrationRuns(), 1);
        for (const QString &name : c.bundled)
            QFile::remove(m_bundle.filePath(name));
    }
}

TEST_F(AppearanceFontTest, UnreadableFontFileIsNotReported) {
    // One file holds bytes that aren't a font and the other doesn't exist; a usable font at the
    // asked size must still come back.
    const QString broken = m_bundle.write("InstrumentSerif.ttf", "not a font");
    CorvaneAppearance::resetFontsForTesting({QUrl::fromLocalFile(broken), QUrl::fromLocalFile(m_bundle.filePath("absent.ttf"))});
    EXPECT_NE(QFontInfo(CorvaneAppearance::displayFont(20)).family(), "Instrument Serif");
    EXPECT_EQ(CorvaneAppearance::displayFont(20).pixelSize(), 20);
}

} // namespace
