/*
 * Checks how a theme's style sheet gets from the resource bundle into a RenderCustomization. The
 * theme's raw value ties the pieces together: it names the .css file, ends the provider's
 * identifier and forms the article class that the sheet's selectors use. Cases run against the
 * built bundle first, then against scratch folders put in its place by a scoped override. These
 * separate a sheet that is absent (ThemeError) from one that is present but unreadable
 * (FileReadError). The last case covers the search that picks the bundle from an ordered list of
 * roots.
 */
#include "KestoResourceBundle.h"
#include "TestSupport.h"
#include "foundation/FileReadError.h"
#include "themes/KestoThemeIdentifier.h"
#include "themes/ThemeCustomizationProvider.h"
#include "themes/ThemeError.h"

#include <QFile>

using TestSupport::ScratchDir;

namespace {

// The temporary provider lives until the end of the full expression, so it outlasts the awaited
// call. A failure in customization() leaves here as an exception, which the error cases catch by
// type.
RenderCustomization customizationOf(KestoThemeIdentifier theme, const RenderContext &context) {
    return TestSupport::await(ThemeCustomizationProvider(theme).customization(context));
}

// The two contexts differ in document URL, title and purpose, so equal results for both show that
// a theme's customization doesn't depend on them.
const RenderContext kPreview(QUrl::fromLocalFile(QStringLiteral("/notes/a.md")), QStringLiteral("Preview"), RenderPurpose::appPreview);
const RenderContext kExport(std::nullopt, QStringLiteral("Corvane"), RenderPurpose::docxExport);

// Reads the sheet from the source tree, not from the bundle, so a stale or altered copy in the
// built bundle shows up in the comparison. A file that doesn't open is recorded as a failure and
// the case goes on with empty text.
QString sourceStyleSheet(const QString &raw) {
    QFile file(QStringLiteral(CORVANE_SOURCE_DIR "/NubrellKestoKit/Resources/") + raw + QStringLiteral(".css"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// Points the kit at another bundle (or none) for one case, and back to the located one after it.
class KestoBundleOverride {
public:
    explicit KestoBundleOverride(const std::optional<QString> &bundlePath) { setKestoResourceBundleForTesting(bundlePath); }
    // Runs on a failed ASSERT's early return and on an exception too, so an override doesn't leak
    // into the next case.
    ~KestoBundleOverride() { resetKestoResourceBundleForTesting(); }
    // A copy would reset the bundle at its own destruction, while the first object still has to
    // hold the override.
    KestoBundleOverride(const KestoBundleOverride &) = delete;
    KestoBundleOverride &operator=(const KestoBundleOverride &) = delete;
};

} // namespace

TEST(KestoThemeIdentifier, CatalogueInOrder) {
    EXPECT_EQ(KestoTheme::allCases(), (QList<KestoThemeIdentifier>{KestoThemeIdentifier::printClean, KestoThemeIdentifier::focusDark,
                                                                   KestoThemeIdentifier::blogPreview}));
    const std::tuple<KestoThemeIdentifier, const char *, const char *> table[] = {
        {KestoThemeIdentifier::printClean, "print-clean", "Print Clean"},
        {KestoThemeIdentifier::focusDark, "focus-dark", "Focus Dark"},
        {KestoThemeIdentifier::blogPreview, "blog-preview", "Blog Preview"},
    };
    for (const auto &[theme, raw, name] : table) {
        EXPECT_EQ(KestoTheme::rawValue(theme), QString::fromLatin1(raw));
        EXPECT_EQ(KestoTheme::displayName(theme), QString::fromLatin1(name));
        EXPECT_EQ(KestoTheme::fromRawValue(QString::fromLatin1(raw)), theme);
    }
    // The lookup is an exact match: other case, an underscore, a leading space or the full
    // provider identifier gives nullopt rather than the nearest theme.
    for (const char *raw : {"Print-Clean", "", "print_clean", "FOCUS-DARK", " blog-preview", "kesto.theme.focus-dark"})
        EXPECT_EQ(KestoTheme::fromRawValue(QString::fromLatin1(raw)), std::nullopt) << raw;
}

TEST(ThemeCustomizationProvider, EveryThemeFromTheBuiltBundle) {
    // The bundle beside the test executable, found the way the application finds it.
    ASSERT_TRUE(kestoResourceBundle());
    for (KestoThemeIdentifier theme : KestoTheme::allCases()) {
        const QString raw = KestoTheme::rawValue(theme);
        SCOPED_TRACE(raw.toStdString());
        const ThemeCustomizationProvider provider(theme);
        EXPECT_EQ(provider.identifier(), QStringLiteral("kesto.theme.") + raw);
        EXPECT_EQ(provider.displayName(), KestoTheme::displayName(theme));
        const RenderCustomization customization = customizationOf(theme, kPreview);
        EXPECT_EQ(customization.identifier(), std::optional<QString>(QStringLiteral("kesto.theme.") + raw));
        EXPECT_EQ(customization.additionalCSS(), sourceStyleSheet(raw));
        EXPECT_EQ(customization.articleClassNames(), QStringList{QStringLiteral("theme-") + raw});
        // Each sheet styles the page through its own article class.
        EXPECT_TRUE(customization.additionalCSS().contains(QStringLiteral("article.markdown-body.theme-") + raw));
        // Compares whole customizations, so a difference between preview and export in what
        // equality covers fails here, not just one in the CSS.
        EXPECT_EQ(customizationOf(theme, kExport), customization);
    }
}

TEST(ThemeCustomizationProvider, StyleSheetIsReadAnewOnEveryCall) {
    ScratchDir dir;
    const QString sheet = dir.write(QStringLiteral("bundle/focus-dark.css"), "article.theme-focus-dark { color: red }");
    // Declared after dir and so destroyed before it: the kit is back on the located bundle before
    // dir goes.
    const KestoBundleOverride bundle(dir.filePath(QStringLiteral("bundle")));
    EXPECT_EQ(customizationOf(KestoThemeIdentifier::focusDark, kPreview).additionalCSS(), QStringLiteral("article.theme-focus-dark { color: red }"));
    dir.write(QStringLiteral("bundle/focus-dark.css"), "article.theme-focus-dark { color: blue }");
    // Same path, new text: a sheet cached by the first call would still say red.
    EXPECT_EQ(customizationOf(KestoThemeIdentifier::focusDark, kExport).additionalCSS(), QStringLiteral("article.theme-focus-dark { color: blue }"));

    // Gone: the theme's own error; back: served again.
    QFile::remove(sheet);
    try {
        customizationOf(KestoThemeIdentifier::focusDark, kPreview);
        ADD_FAILURE() << "no error";
    } catch (const ThemeError &error) {
        EXPECT_EQ(error, ThemeError::resourceMissing(QStringLiteral("focus-dark")));
        EXPECT_EQ(error.errorDescription(), QStringLiteral("The operation couldn’t be completed. (NubrellKestoKit.ThemeError error 0.)"));
    }
    // A bare x is no CSS rule, yet it comes back unchanged: the provider passes the text on
    // without checking its syntax.
    dir.write(QStringLiteral("bundle/focus-dark.css"), "x");
    EXPECT_EQ(customizationOf(KestoThemeIdentifier::focusDark, kPreview).additionalCSS(), QStringLiteral("x"));
}

TEST(ThemeCustomizationProvider, ReadFailuresPassThrough) {
    ScratchDir dir;
    // 0xC3 opens a two-byte UTF-8 sequence and needs a second byte from 0x80 to 0xBF; 0x28 is a
    // plain parenthesis, so decoding has to fail.
    dir.write(QStringLiteral("bundle/blog-preview.css"), QByteArray("a { content: \"\xC3\x28\" }"));
    // A folder bearing the sheet's name: the path exists, so this isn't the missing case, but it
    // is no regular file. mkpath also creates absent parents.
    QDir().mkpath(dir.filePath(QStringLiteral("bundle/print-clean.css")));
    const KestoBundleOverride bundle(dir.filePath(QStringLiteral("bundle")));
    const std::tuple<KestoThemeIdentifier, Platform::FileReadError::Kind, const char *> cases[] = {
        {KestoThemeIdentifier::blogPreview, Platform::FileReadError::Kind::notUTF8, "blog-preview.css"},
        {KestoThemeIdentifier::printClean, Platform::FileReadError::Kind::notRegularFile, "print-clean.css"},
    };
    for (const auto &[theme, kind, name] : cases) {
        // Only FileReadError is caught. A ThemeError would escape and fail the test, which keeps
        // unreadable apart from missing.
        try {
            customizationOf(theme, kPreview);
            ADD_FAILURE() << name;
        } catch (const Platform::FileReadError &error) {
            EXPECT_EQ(error.kind(), kind);
            EXPECT_TRUE(error.errorDescription().contains(QStringLiteral("“%1”").arg(QLatin1String(name))));
        }
    }
}

TEST(ThemeCustomizationProvider, NoBundleMeansResourceMissing) {
    // No bundle at all, as opposed to a bundle lacking one sheet; both end in a ThemeError naming
    // the theme that was asked for.
    const KestoBundleOverride noBundle(std::nullopt);
    for (KestoThemeIdentifier theme : KestoTheme::allCases()) {
        try {
            customizationOf(theme, kPreview);
            ADD_FAILURE() << "no error";
        } catch (const ThemeError &error) {
            EXPECT_EQ(error.theme(), KestoTheme::rawValue(theme));
        }
    }
}

TEST(KestoResourceBundle, FirstRootHoldingTheBundleWins) {
    ScratchDir dir;
    for (const char *root : {"installed", "library", "exe"})
        QDir().mkpath(dir.filePath(QStringLiteral("%1/NubrellKestoKit_NubrellKestoKit.bundle").arg(QLatin1String(root))));
    dir.write(QStringLiteral("notabundle/NubrellKestoKit_NubrellKestoKit.bundle"), "a file, not a folder");
    const auto root = [&](const char *name) { return dir.filePath(QLatin1String(name)); };
    // Reduces a located bundle to the name of the folder holding it, so a path ending in
    // installed/NubrellKestoKit_NubrellKestoKit.bundle becomes "installed" and the expectations
    // can name the winning root.
    const auto located = [](const QStringList &roots) {
        const auto bundle = locateKestoResourceBundle(roots);
        return bundle ? std::optional<QString>(QFileInfo(bundle->resourcePath()).dir().dirName()) : std::nullopt;
    };
    EXPECT_EQ(located({root("installed"), root("library"), root("exe")}), QStringLiteral("installed"));
    // A null root, a missing folder and a root where the bundle's name belongs to a plain file are
    // passed over; the search goes on and stops at "library", though "exe" would match too.
    EXPECT_EQ(located({QString(), root("missing"), root("notabundle"), root("library"), root("exe")}), QStringLiteral("library"));
    EXPECT_EQ(located({root("missing"), root("exe")}), QStringLiteral("exe"));
    EXPECT_EQ(located({root("missing"), root("notabundle")}), std::nullopt);

    // The application's own roots: installed resources, the kit's library folder, the executable's.
    const QStringList roots = kestoResourceBundleRoots();
    // Fatal on purpose: the lines after it index the list.
    ASSERT_EQ(roots.size(), 3);
    EXPECT_EQ(roots[0], QDir::cleanPath(QStringLiteral(CORVANE_BIN_DIR "/../share/corvane")));
    // This entry and the next are the same folder here; the duplicate stays in the list, so the
    // count is still 3.
    EXPECT_EQ(roots[1], QStringLiteral(CORVANE_BIN_DIR));
    EXPECT_EQ(roots[2], QStringLiteral(CORVANE_BIN_DIR));
}
