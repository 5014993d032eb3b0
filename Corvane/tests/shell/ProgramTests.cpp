#include "DBusTestSupport.h"
#include "HiddenNames.h"
#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "app/SingleInstance.h"
#include "foundation/UserDefaults.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <xcb/xcb.h>

#include <memory>

namespace {

// The virtual X server as seen from outside the program: which top-level windows get mapped
// from the moment this opens, and what a window shows.
class XServerWatch {
public:
    XServerWatch() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~XServerWatch() { xcb_disconnect(m_connection); }
    XServerWatch(const XServerWatch &) = delete;
    XServerWatch &operator=(const XServerWatch &) = delete;

    bool isConnected() const { return m_root != 0; }
    // The top-level windows mapped so far, in order (no window manager: the root's own children).
    QStringList mappedWindows() {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
                if (map->event == m_root && !map->override_redirect)
                    m_mapped.append(QString::number(map->window));
            }
            free(event);
        }
        return m_mapped;
    }
    // The top-level window in front of all others that are mapped (menus and tips not counted).
    QString frontWindow() {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree)
            return {};
        QString front;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && front.isEmpty(); --i) {
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
                front = QString::number(children[i]);
            free(attributes);
        }
        free(tree);
        return front;
    }
    // How many pixels of the window are pure white (24-bit true colour, 32 bits a pixel).
    int whitePixels(const QString &window) {
        const xcb_window_t id = window.toUInt();
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id), nullptr);
        if (!geometry)
            return 0;
        xcb_get_image_reply_t *image = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, 0, 0, geometry->width, geometry->height, ~0u), nullptr);
        free(geometry);
        if (!image)
            return 0;
        int white = 0;
        const auto *pixels = reinterpret_cast<const uint32_t *>(xcb_get_image_data(image));
        const int count = xcb_get_image_data_length(image) / 4;
        for (int i = 0; i < count; ++i)
            white += (pixels[i] & 0xffffff) == 0xffffff;
        free(image);
        return white;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    QStringList m_mapped;
};

// The real program on the virtual X server of the run, with a home, data and settings of its
// own and a session bus of the test's own.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "runs under xvfb-run";
        for (const char *folder : {"config", "data", "run"})
            QDir(home.path()).mkpath(folder);
        // The runtime folder has to belong to the user with access for nobody else, mode 0700, as
        // the XDG rules demand.
        QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Asks each program to end and kills it if it is still there after ten seconds. This happens
    // before the members are destroyed, so the bus and the folders outlast the programs using
    // them.
    void TearDown() override {
        for (auto &process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
        }
    }

    QProcessEnvironment environment(const QString &busAddress) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        env.remove("QT_QPA_PLATFORMTHEME");
        return env;
    }
    QProcess *start(const QStringList &arguments, const QString &busAddress, const QString &startupId = {}) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = environment(busAddress);
        if (!startupId.isEmpty())
            env.insert("DESKTOP_STARTUP_ID", startupId);
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(files.path());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(CORVANE_BIN_DIR "/Corvane"), arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        processes.push_back(std::move(process));
        return processes.back().get();
    }
    static bool windowShown(const QString &title) {
        return TestSupport::waitUntil(
            [&] {
                return TestSupport::runTool("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}).exitCode == 0;
            },
            std::chrono::seconds(60));
    }
    static QStringList visibleWindows(const QString &namePattern) {
        const TestSupport::ToolResult found = TestSupport::runTool("xdotool", {"search", "--onlyvisible", "--name", namePattern});
        return QString::fromUtf8(found.out).split('\n', Qt::SkipEmptyParts);
    }
    // Gives the window the keyboard focus: true once the server says it holds it. No window
    // manager runs, so the test gives it directly; Qt reads that focus change before any later
    // key, so the window is active for them.
    static bool giveFocus(const QString &window) {
        TestSupport::runTool("xdotool", {"windowfocus", "--sync", window});
        return TestSupport::runTool("xdotool", {"getwindowfocus"}).out.trimmed() == window.toUtf8();
    }
    // Presses the keys once in the window of that title, once it is mapped and holds the focus.
    static bool pressKeys(const QString &title, const QStringList &keys) {
        QString window;
        if (!TestSupport::waitUntil([&] { return !(window = visibleWindows("^" + title + "$").value(0)).isEmpty(); },
                                    std::chrono::seconds(10)))
            return false;
        return giveFocus(window) &&
               TestSupport::runTool("xdotool", QStringList{"key", "--delay", "100"} + keys).exitCode == 0;
    }
    // The save panel of that title (Qt's own panel: no desktop theme is set).
    static QString panel(const QString &title) { return visibleWindows("^" + title + "$").value(0); }
    // Answers the save panel by typing the path into its name field.
    static bool answerSavePanel(const QString &panel, const QString &path) {
        return giveFocus(panel) && TestSupport::runTool("xdotool", {"key", "ctrl+a"}).exitCode == 0 &&
               TestSupport::runTool("xdotool", {"type", "--delay", "20", path}).exitCode == 0 &&
               TestSupport::runTool("xdotool", {"key", "Return"}).exitCode == 0;
    }
    // The whole screen into the test-shot folder, when one is named (ImageMagick's import).
    static void screenshot(const QString &label) {
        if (qEnvironmentVariableIsEmpty("CORVANE_TEST_SHOTS"))
            return;
        const TestSupport::ToolResult shot = TestSupport::runTool("import", {"-window", "root", "png:-"});
        TestSupport::saveShot(QImage::fromData(shot.out, "PNG"), label);
    }
    static QString pdfText(const QString &path) {
        return QString::fromUtf8(TestSupport::runTool("pdftotext", {"-layout", path, "-"}).out);
    }

    QStringList recentPaths() const {
        // Opens the program's defaults file anew on each call, because another process writes it
        // and an object kept from before could hold old values. A missing list reads as empty.
        Platform::UserDefaults defaults(home.filePath("config/Corvane/Corvane/defaults.json"));
        QStringList paths;
        for (const QVariant &entry : defaults.arrayForKey("RecentMarkdownEntries").value_or(QVariantList{}))
            paths.append(entry.toMap().value("path").toString());
        return paths;
    }

    QString hotKeyStatus() const {
        Platform::UserDefaults defaults(home.filePath("config/Corvane/Corvane/defaults.json"));
        return defaults.stringForKey("ScratchpadHotKeyRegistrationStatus").value_or(QString());
    }

    TestSupport::ScratchDir home;
    TestSupport::ScratchDir files;
    TestSupport::PrivateSessionBus bus;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(ProgramTest, WithoutFilesTheWelcomeWindowShows) {
    ASSERT_TRUE(bus.isRunning());
    QProcess *corvane = start({}, bus.address());
    EXPECT_TRUE(windowShown("Corvane"));
    EXPECT_EQ(corvane->state(), QProcess::Running);
    // A connection separate from the program's own asks the bus whether the single-instance name
    // is taken.
    QDBusConnection observer = bus.connect();
    EXPECT_TRUE(observer.interface()->isServiceRegistered(SingleInstance::serviceName).value());
}

TEST_F(ProgramTest, AMarkdownFileOpensInADocumentWindowAndOthersAreSkipped) {
    ASSERT_TRUE(bus.isRunning());
    const QString notes = files.write("Field notes.md", "# Field notes\n\nText.\n");
    files.write("list.txt", "not Markdown\n");
    start({"list.txt", "Field notes.md"}, bus.address());
    EXPECT_TRUE(windowShown("Field notes"));
    // Comparing the whole list also proves that list.txt was not recorded. It is polled, since the
    // entry may reach the disk after the window shows.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return recentPaths() == QStringList{notes}; })) << recentPaths().join(", ").toStdString();
}

TEST_F(ProgramTest, ASecondStartHandsItsFileToTheFirstAndEnds) {
    ASSERT_TRUE(bus.isRunning());
    files.write("first.md", "# First\n");
    const QString second = files.write("second.md", "# Second\n");
    QProcess *first = start({"first.md"}, bus.address());
    // The first program must be up before the second starts, or the two could race for the bus
    // name.
    ASSERT_TRUE(windowShown("first"));
    QProcess *again = start({"second.md"}, bus.address());
    ASSERT_TRUE(again->waitForFinished(30000));
    EXPECT_EQ(again->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again->exitCode(), 0);
    EXPECT_TRUE(windowShown("second"));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return recentPaths().contains(second); }));
}

TEST_F(ProgramTest, ASecondStartWithoutFilesShowsTheWelcomeWindowOfTheFirst) {
    ASSERT_TRUE(bus.isRunning());
    files.write("first.md", "# First\n");
    QProcess *first = start({"first.md"}, bus.address());
    ASSERT_TRUE(windowShown("first"));
    QProcess *again = start({}, bus.address());
    ASSERT_TRUE(again->waitForFinished(30000));
    EXPECT_EQ(again->exitCode(), 0);
    // The second process has already ended, so this window can belong only to the first.
    EXPECT_TRUE(windowShown("Corvane"));
    EXPECT_EQ(first->state(), QProcess::Running);
}

// A file name that reads as HTML, handed over on the command line and then over the bus: each
// ends in its alert, nothing it names is opened, and the program goes on.
TEST_F(ProgramTest, ANameThatLooksLikeHTMLEndsInItsAlert) {
    ASSERT_TRUE(bus.isRunning());
    TestSupport::HiddenNames hidden;
    XServerWatch display;
    ASSERT_TRUE(display.isConnected());
    const QString alert = QStringLiteral("Unable to Open Markdown File");
    QProcess *first = nullptr;
    for (const auto &[label, name] : hidden.names()) {
        SCOPED_TRACE(label);
        files.write(name, "caf\xe9\n"); // not UTF-8: it cannot open
        if (!first) {
            first = start({name}, bus.address());
        } else {
            QProcess *again = start({name}, bus.address());
            ASSERT_TRUE(again->waitForFinished(30000));
            EXPECT_EQ(again->exitCode(), 0);
        }
        ASSERT_TRUE(windowShown(alert));
        // Nothing opened, so the welcome window comes too: behind the alert, which keeps input.
        ASSERT_TRUE(windowShown("Corvane"));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return display.frontWindow() == visibleWindows("^" + alert + "$").value(0); },
                                           std::chrono::seconds(10)))
            << "the alert is not in front";
        ASSERT_TRUE(pressKeys(alert, {"Escape"}));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return visibleWindows("^" + alert + "$").isEmpty(); }, std::chrono::seconds(30)));
        EXPECT_EQ(first->state(), QProcess::Running);
    }
    EXPECT_EQ(hidden.fifoOpens(), 0);
}

TEST_F(ProgramTest, QuitFromTheMenuEndsTheProgram) {
    ASSERT_TRUE(bus.isRunning());
    files.write("doc.md", "# Doc\n");
    QProcess *corvane = start({"doc.md"}, bus.address());
    ASSERT_TRUE(windowShown("doc"));
    ASSERT_TRUE(pressKeys("doc", {"ctrl+q"}));
    ASSERT_TRUE(corvane->waitForFinished(30000));
    EXPECT_EQ(corvane->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(corvane->exitCode(), 0);
}

// The File menu from the keyboard, from its first item: New Document, Open Markdown…, Open
// Recent, Save, Export PDF…, then the Export submenu.
const QStringList toExportPDF{"alt+f", "Down", "Down", "Down", "Down", "Return"};
// Five Downs lead from the first item to the sixth, and Right opens the submenu on its first
// entry. Return then picks HTML Export, and one Down before it picks Word Document.
const QStringList toExportSubmenu{"alt+f", "Down", "Down", "Down", "Down", "Down", "Right"};

// White pixels once the PDF preview shows its pages (about 218,000 for that document; the
// reader shows none, the preview while it prepares about a hundred).
constexpr int pageShown = 100000;

QByteArray longDocument() {
    QByteArray markdown = "# Field notes\n\nHerons wade at dawn.\n\n";
    // Blank lines make each entry a paragraph of its own, and eighty of them are enough to fill
    // more than one page.
    for (int line = 1; line <= 80; ++line)
        markdown += "Entry " + QByteArray::number(line) + " of the heron count.\n\n";
    return markdown;
}

TEST_F(ProgramTest, ExportPDFShowsThePagesAndSavePDFWritesThem) {
    ASSERT_TRUE(bus.isRunning());
    files.write("notes.md", longDocument());
    QDir(files.path()).mkpath("out");
    const QString saved = files.filePath("out/Heron count.pdf");
    XServerWatch display;
    ASSERT_TRUE(display.isConnected());
    start({"notes.md"}, bus.address());
    ASSERT_TRUE(windowShown("notes"));

    // "Export PDF…" puts the preview in the window; once its pages show, the focus is on
    // "Save PDF" (enabled only with a rendered document), whose Space opens the save panel.
    ASSERT_TRUE(pressKeys("notes", toExportPDF));
    QString window;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return display.whitePixels(window = visibleWindows("^notes$").value(0)) > pageShown; },
        std::chrono::seconds(60)))
        << "the preview shows no page";
    // The window kept the native window it was first shown with (the web view's start made none
    // anew): no moment when keys go to a window Qt has not made active.
    EXPECT_EQ(display.mappedWindows(), QStringList{window});
    ASSERT_TRUE(pressKeys("notes", {"space"}));
    QString savePanel;
    TestSupport::waitUntil([&] { return !(savePanel = panel("Save As")).isEmpty(); }, std::chrono::seconds(30));
    ASSERT_FALSE(savePanel.isEmpty()) << "no save panel came up";
    screenshot("save-panel");
    ASSERT_TRUE(answerSavePanel(savePanel, saved));

    ASSERT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(saved); }, std::chrono::seconds(30)));
    const TestSupport::ToolResult check = TestSupport::runTool("qpdf", {"--check", saved});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    const TestSupport::ToolResult pages = TestSupport::runTool("qpdf", {"--show-npages", saved});
    EXPECT_GT(pages.out.trimmed().toInt(), 1) << "the document runs over several pages";
    const QString text = pdfText(saved);
    for (const char *expected : {"Field notes", "Herons wade at dawn.", "Entry 1 of the heron count.",
                                 "Entry 80 of the heron count."})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    // The panel is gone and the preview stays, showing the saved file.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return panel("Save As").isEmpty(); }));
    screenshot("pdf-preview-saved");
}

// The Export submenu of a started program holds the exporters that the start-up installed through
// the loader and the property list, in the registry's order, with the chosen page theme.
TEST_F(ProgramTest, TheExportMenuOffersTheInstalledExporters) {
    ASSERT_TRUE(bus.isRunning());
    files.write("notes.md", "# Field notes\n\nHerons wade at dawn.\n");
    QDir(files.path()).mkpath("out");
    start({"notes.md"}, bus.address());
    ASSERT_TRUE(windowShown("notes"));

    struct Case {
        QStringList keys;
        const char *panelTitle;
        const char *file;
    };
    const QList<Case> cases{
        {toExportSubmenu + QStringList{"Return"}, "HTML Export", "out/notes.html"},
        {toExportSubmenu + QStringList{"Down", "Return"}, "Word Document", "out/notes.docx"},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.file);
        // Each exporter's panel bears its format's name.
        ASSERT_TRUE(pressKeys("notes", item.keys));
        QString savePanel;
        TestSupport::waitUntil([&] { return !(savePanel = panel(item.panelTitle)).isEmpty(); }, std::chrono::seconds(30));
        ASSERT_FALSE(savePanel.isEmpty()) << "no save panel came up";
        ASSERT_TRUE(answerSavePanel(savePanel, files.filePath(item.file)));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(files.filePath(item.file)); }, std::chrono::seconds(30)));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return panel(item.panelTitle).isEmpty(); }));
    }

    QFile html(files.filePath("out/notes.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QByteArray page = html.readAll();
    EXPECT_TRUE(page.contains("Herons wade at dawn."));
    // The page theme installed at start-up (none stored: Print Clean) styles the export.
    EXPECT_TRUE(page.contains("article.markdown-body.theme-print-clean"));
    const TestSupport::ToolResult word = TestSupport::runTool("unzip", {"-p", files.filePath("out/notes.docx"), "word/document.xml"});
    EXPECT_EQ(word.exitCode, 0);
    EXPECT_TRUE(word.out.contains("Herons wade at dawn.")) << word.out.left(400).toStdString();
}

TEST_F(ProgramTest, WithoutASessionBusTheProgramRunsOnItsOwn) {
    files.write("alone.md", "# Alone\n");
    // Nothing creates a socket at this path, so connecting fails. The fixture's own bus is left
    // out on purpose, and the program must still open its file.
    QProcess *corvane = start({"alone.md"}, "unix:path=" + home.filePath("run/no-bus"));
    EXPECT_TRUE(windowShown("alone"));
    EXPECT_EQ(corvane->state(), QProcess::Running);
}

} // namespace

namespace {

// The title of the window holding the keyboard focus (no window manager runs: only the program
// itself brings its windows forward).
QString focusedTitle() {
    const TestSupport::ToolResult focused = TestSupport::runTool("xdotool", {"getwindowfocus", "getwindowname"});
    return QString::fromUtf8(focused.out).trimmed();
}

// Every window the program opens or brings forward takes the focus: the last of the files on the
// command line, a file handed over by a second start, and a new document.
TEST_F(ProgramTest, TheWindowItOpensOrBringsForwardHasTheFocus) {
    ASSERT_TRUE(bus.isRunning());
    files.write("first.md", "# First\n");
    files.write("second.md", "# Second\n");
    files.write("third.md", "# Third\n");
    start({"first.md", "second.md"}, bus.address());
    ASSERT_TRUE(windowShown("first"));
    ASSERT_TRUE(windowShown("second"));
    EXPECT_TRUE(TestSupport::waitUntil([] { return focusedTitle() == "second"; }, std::chrono::seconds(20)))
        << focusedTitle().toStdString();

    // Launched as a desktop launches it, after every input the program saw: the window
    // answering the launch carries its id, and the launch's time is its user time (what a window
    // manager's focus-stealing prevention weighs).
    const auto userTime = [](const QString &title) {
        const QString line = QString::fromUtf8(
            TestSupport::runTool("xprop", {"-id", visibleWindows("^" + title + "$").value(0), "_NET_WM_USER_TIME"}).out);
        return line.section('=', 1).trimmed().toUInt();
    };
    const QString launchTime = QString::number(userTime("second") + 60000);
    const QString startupId = "corvane-test-launch_TIME" + launchTime;
    QProcess *again = start({"third.md"}, bus.address(), startupId);
    ASSERT_TRUE(again->waitForFinished(30000));
    ASSERT_TRUE(windowShown("third"));
    EXPECT_TRUE(TestSupport::waitUntil([] { return focusedTitle() == "third"; }, std::chrono::seconds(20)))
        << focusedTitle().toStdString();
    const QString launch = QString::fromUtf8(
        TestSupport::runTool("xprop", {"-id", visibleWindows("^third$").value(0), "_NET_STARTUP_ID"}).out);
    EXPECT_TRUE(launch.contains("\"" + startupId + "\"")) << launch.toStdString();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return QString::number(userTime("third")) == launchTime; }))
        << userTime("third") << " for a launch at " << launchTime.toStdString();

    ASSERT_TRUE(pressKeys("first", {"ctrl+n"}));
    EXPECT_TRUE(TestSupport::waitUntil([] { return focusedTitle().startsWith("Untitled"); }, std::chrono::seconds(20)))
        << focusedTitle().toStdString();
    screenshot("focused-new-document");

    // The scratchpad's system-wide key, pressed while another window has the focus.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return hotKeyStatus() == "registered"; }, std::chrono::seconds(20)))
        << hotKeyStatus().toStdString();
    ASSERT_TRUE(pressKeys("first", {"ctrl+shift+m"}));
    EXPECT_TRUE(TestSupport::waitUntil([] { return focusedTitle() == "Scratchpad"; }, std::chrono::seconds(20)))
        << focusedTitle().toStdString();
}

} // namespace

namespace {

// What a screen reader reads of the program: the accessibility bus of the test's session bus,
// turned on as a screen reader turns it on, walked from the registry's root.
class AccessibilityBus {
public:
    explicit AccessibilityBus(QDBusConnection session) {
        QDBusInterface status("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", session);
        status.call("Set", "org.a11y.Status", "IsEnabled", QVariant::fromValue(QDBusVariant(true)));
        const QDBusReply<QString> address =
            QDBusInterface("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", session).call("GetAddress");
        if (!address.isValid())
            return;
        m_connection = QDBusConnection::connectToBus(address.value(), "corvane-test-a11y");
        // The registry runs before the program starts, so the program finds it and registers.
        children({"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"});
    }
    ~AccessibilityBus() { QDBusConnection::disconnectFromBus("corvane-test-a11y"); }
    bool isConnected() const { return m_connection.isConnected(); }

    struct Node {
        QString service;
        QString path;
    };
    struct Showing {
        QString role;
        QString name;
    };
    // Every node a walk down from the root reaches that reads as showing.
    QList<Showing> showing() const {
        QList<Showing> found;
        QList<Node> pending = children({"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"});
        for (int visited = 0; !pending.isEmpty() && visited < 20000; ++visited) {
            const Node node = pending.takeFirst();
            if (isShowing(node))
                found.append({call(node, "GetRoleName").toString(), name(node)});
            pending += children(node);
        }
        return found;
    }
    static bool contains(const QList<Showing> &nodes, const QString &role, const QString &name = {}) {
        return std::any_of(nodes.begin(), nodes.end(),
                           [&](const Showing &n) { return n.role == role && (name.isEmpty() || n.name == name); });
    }

private:
    QVariant call(const Node &node, const QString &method) const {
        const QDBusMessage reply = m_connection.call(
            QDBusMessage::createMethodCall(node.service, node.path, "org.a11y.atspi.Accessible", method), QDBus::Block,
            10000);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0) : QVariant();
    }
    QString name(const Node &node) const {
        const QDBusMessage reply = m_connection.call(
            QDBusMessage::createMethodCall(node.service, node.path, "org.freedesktop.DBus.Properties", "Get")
            << QString("org.a11y.atspi.Accessible") << QString("Name"));
        return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
    }
    bool isShowing(const Node &node) const {
        constexpr int showingState = 25; // ATSPI_STATE_SHOWING
        QList<uint> words;
        const QVariant state = call(node, "GetState");
        if (state.canConvert<QDBusArgument>())
            state.value<QDBusArgument>() >> words;
        else
            words = state.value<QList<uint>>();
        return !words.isEmpty() && (words.first() & (1u << showingState));
    }
    QList<Node> children(const Node &node) const {
        QList<Node> nodes;
        const QVariant reply = call(node, "GetChildren");
        if (!reply.canConvert<QDBusArgument>())
            return nodes;
        const QDBusArgument list = reply.value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath path;
            list.beginStructure();
            list >> service >> path;
            list.endStructure();
            nodes.append({service, path.path()});
        }
        list.endArray();
        return nodes;
    }

    QDBusConnection m_connection{QString()};
};

// The live preview's page under the PDF preview is out of a screen reader's sight, and back in it
// once the PDF preview is left.
TEST_F(ProgramTest, ThePageUnderThePDFPreviewIsNotShowingToScreenReaders) {
    ASSERT_TRUE(bus.isRunning());
    AccessibilityBus reader(bus.connect());
    ASSERT_TRUE(reader.isConnected());
    files.write("heron.md", "# Heron\n\nHerons wade at dawn.\n");
    start({"heron.md"}, bus.address());
    ASSERT_TRUE(windowShown("heron"));
    QList<AccessibilityBus::Showing> nodes;
    const auto pageShowing = [&] {
        nodes = reader.showing();
        return AccessibilityBus::contains(nodes, "web document") && AccessibilityBus::contains(nodes, "label", "Herons wade at dawn.");
    };
    ASSERT_TRUE(TestSupport::waitUntil(pageShowing, std::chrono::seconds(30))) << "the page never read as showing";

    ASSERT_TRUE(pressKeys("heron", toExportPDF));
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            nodes = reader.showing();
            return AccessibilityBus::contains(nodes, "push button", "Save PDF");
        },
        std::chrono::seconds(30)))
        << "no PDF preview came up";
    EXPECT_FALSE(AccessibilityBus::contains(nodes, "web document"));
    EXPECT_FALSE(AccessibilityBus::contains(nodes, "label", "Herons wade at dawn."));

    ASSERT_TRUE(pressKeys("heron", {"Escape"}));
    EXPECT_TRUE(TestSupport::waitUntil(pageShowing, std::chrono::seconds(30))) << "the page did not come back";
    EXPECT_FALSE(AccessibilityBus::contains(nodes, "push button", "Save PDF"));
}

} // namespace
