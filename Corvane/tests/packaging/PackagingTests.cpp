/*
 * Checks what a desktop installation relies on, first in the source tree and then in an installed
 * copy. The source checks parse the desktop entries, hand them and the metainfo to the platform's
 * validators, and draw the icon. The install test copies the build into a scratch prefix, looks
 * for the expected files, then starts the installed program with a bare environment and watches it
 * from outside. Its only evidence is the settings file the program writes and whether its process
 * is still alive.
 */
#include "TestSupport.h"
#include "WidgetTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

using namespace TestSupport;

namespace {

const QString packaging = QStringLiteral(CORVANE_SOURCE_DIR "/packaging");

TEST(ApplicationPackaging, DesktopEntriesOpenMarkdownAndNameTheirWindows) {
    struct Case {
        const char *file;
        const char *exec;
        const char *windowClass;
    };
    // %F accepts several files in one launch and %f a single one, so the two entries differ on
    // purpose.
    const Case cases[] = {
        {"org.example.Corvane.desktop", "Corvane %F", "Corvane"},
        {"corvane-quicklook.desktop", "CorvaneQL %f", "CorvaneQL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = packaging + "/" + c.file;
        const auto entry = desktopEntryKeys(path);
        EXPECT_EQ(entry.value("Exec"), c.exec);
        EXPECT_EQ(entry.value("MimeType"), "text/markdown;text/x-markdown;");
        EXPECT_EQ(entry.value("Icon"), "org.example.Corvane");
        EXPECT_EQ(entry.value("StartupWMClass"), c.windowClass);
        const ToolResult valid = runTool("desktop-file-validate", {path});
        EXPECT_EQ(valid.exitCode, 0) << valid.out.toStdString() << valid.err.toStdString();
    }
}

TEST(ApplicationPackaging, MetainfoValidatesAndLaunchesTheDesktopEntry) {
    const QString metainfo = packaging + "/org.example.Corvane.metainfo.xml";
    const ToolResult valid = runTool("appstreamcli", {"validate", "--no-net", metainfo});
    EXPECT_EQ(valid.exitCode, 0) << valid.out.toStdString() << valid.err.toStdString();
    QFile file(metainfo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The id must equal the file name of the desktop entry, so renaming that file means changing
    // the metainfo too; the next check catches a rename made on one side only.
    EXPECT_TRUE(text.contains("<launchable type=\"desktop-id\">org.example.Corvane.desktop</launchable>"));
    EXPECT_TRUE(QFile::exists(packaging + "/org.example.Corvane.desktop"));
}

TEST(ApplicationPackaging, IconDrawsAtMenuSizes) {
    QSvgRenderer icon(packaging + "/icons/org.example.Corvane.svg");
    ASSERT_TRUE(icon.isValid());
    for (int side : {16, 48, 128}) {
        QImage image(side, side, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels; without this fill the transparent corner check
        // below would mean nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        icon.render(&painter);
        // Painting has to end before the image is saved and its pixels are read.
        painter.end();
        saveShot(image, QString::number(side));
        // At side 16 this reads pixel (8, 8), which the drawing must cover fully, while pixel (0,
        // 0) must stay untouched.
        EXPECT_EQ(qAlpha(image.pixel(side / 2, side / 2)), 255) << side;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "rounded corner";
    }
}

TEST(ApplicationPackaging, InstallPlacesProgramsBundlesAndDesktopFiles) {
    ScratchDir prefix;
    const ToolResult install = runTool("cmake", {"--install", CORVANE_BUILD_DIR, "--prefix", prefix.path()}, {}, 240000);
    ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();
    for (const char *path : {"bin/CorvaneQL", "share/corvane/Info.plist", "share/corvane/NubrellCore_NubrellCore.bundle",
                             "share/corvane/NubrellKestoKit_NubrellKestoKit.bundle",
                             "share/applications/org.example.Corvane.desktop",
                             "share/applications/corvane-quicklook.desktop", "share/mime/packages/corvane.xml",
                             "share/metainfo/org.example.Corvane.metainfo.xml",
                             "share/icons/hicolor/scalable/apps/org.example.Corvane.svg", "lib/corvane"})
        EXPECT_TRUE(QFileInfo::exists(prefix.filePath(path))) << path;
    // The metainfo file belongs in share/metainfo only; the MIME package folder receives
    // corvane.xml.
    EXPECT_FALSE(QFileInfo::exists(prefix.filePath("share/mime/packages/org.example.Corvane.metainfo.xml")));
    // A build without the main program still has its installed files checked; only the launch is
    // left out.
    if (!QFileInfo::exists(QStringLiteral(CORVANE_BIN_DIR "/Corvane")))
        return;
    ASSERT_TRUE(QFileInfo(prefix.filePath("bin/Corvane")).isExecutable());

    // The installed program finds its libraries and bundles from the prefix alone and opens a
    // file: the file reaches the recent documents once it was read into a window, and the
    // program is still running after its page was rendered (a missing bundle ends it at once).
    ScratchDir home;
    const QString note = home.write("docs/Installed.md", "# Installed\n\nText.\n");
    // Starts empty instead of copying the test's own environment, so a library path set for the
    // build cannot hide a library the prefix lacks.
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    QDir().mkpath(home.filePath("runtime"));
    // The runtime folder has to be private to its owner, otherwise Qt complains about its
    // permissions.
    QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // No socket exists at this path, so the program cannot reach the session bus of whoever runs
    // the test.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("LC_ALL", "C.UTF-8");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(prefix.filePath("bin/Corvane"), {note});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Searches all folders below the config folder, so the test does not depend on the exact
    // subfolder. Until the file exists and names the note the answer is false, which makes this
    // fit for polling.
    const auto recorded = [&] {
        QDirIterator files(home.filePath("config"), {"defaults.json"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains("Installed.md"))
                return true;
        }
        return false;
    };
    // The wait also ends when the program exits, to avoid sitting out the full minute after a
    // crash. That is why recorded() is asked once more: an exit alone must not count as opened.
    const bool opened = waitUntil([&] { return recorded() || program.state() == QProcess::NotRunning; },
                                  std::chrono::seconds(60)) && recorded();
    // Long enough for the pause before the first render and the render itself.
    waitUntil([&] { return program.state() == QProcess::NotRunning; }, std::chrono::seconds(3));
    // Read before kill(), which would make the answer false in every run. The expectations come
    // after the kill so that a failure leaves no process behind.
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(10000);
    EXPECT_TRUE(opened) << program.readAll().toStdString();
    EXPECT_TRUE(running) << program.readAll().toStdString();
}

} // namespace
