/*
 * Checks the desktop entry and the MIME package kept in the source tree's packaging folder. The
 * entry is compared key by key with fixed values. The package is parsed as XML, then compiled into
 * a scratch MIME database whose glob table is searched for the Markdown patterns.
 */
#include "TestSupport.h"

#include <QFile>
#include <QStandardPaths>

using namespace TestSupport;

namespace {

const QString packaging = QStringLiteral(CORVANE_SOURCE_DIR "/packaging");

TEST(DesktopEntry, OffersThePreviewerForMarkdownInOpenWith) {
    const auto entry = desktopEntryKeys(packaging + "/corvane-quicklook.desktop");
    EXPECT_EQ(entry.value("Type"), "Application");
    EXPECT_EQ(entry.value("Name"), "Corvane Quick Look");
    EXPECT_EQ(entry.value("Exec"), "CorvaneQL %f");
    EXPECT_EQ(entry.value("NoDisplay"), "true");
    EXPECT_EQ(entry.value("MimeType"), "text/markdown;text/x-markdown;");
}

TEST(MimePackage, AddsTheMarkdownExtensionsDebianLacks) {
    const QString package = packaging + "/corvane.xml";
    EXPECT_EQ(runTool("xmllint", {"--noout", package}).exitCode, 0);
    // The XML check above has run by now, so a machine without this tool still gets that part.
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
        GTEST_SKIP() << "needs update-mime-database";
    ScratchDir dir;
    dir.write("mime/packages/corvane.xml", [&] {
        QFile file(package);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }());
    const ToolResult built = runTool("update-mime-database", {dir.filePath("mime")});
    ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
    QFile globs(dir.filePath("mime/globs2"));
    ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
    const QString table = QString::fromUtf8(globs.readAll());
    // A globs2 line reads weight:type:pattern, as in "50:text/markdown:*.mkdn", so the leading
    // colon and the newline pin type and pattern but leave the weight open.
    for (const char *pattern : {"*.mdown", "*.mkdn", "*.mdwn"})
        EXPECT_TRUE(table.contains(QString(":text/markdown:%1\n").arg(pattern))) << pattern;
}

} // namespace
