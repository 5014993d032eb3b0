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

#include <memory>

namespace {

// The real program on the virtual X server of the run, with a home, data and settings of its
// own and a session bus of the test's own.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "runs under xvfb-run";
        for (const char *folder : {"config", "data", "run"})
            QDir(home.path()).mkpath(folder);
        QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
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
    QProcess *start(const QStringList &arguments, const QString &busAddress) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment(busAddress));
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
    // Keys for the window of that title. No window manager runs: the window is given the focus
    // directly, found anew each time (the web view makes the window anew once while it starts,
    // and for that moment no window of the title is mapped: wait for it, or the keys go nowhere).
    static void pressKeys(const QString &title, const QStringList &keys) {
        QString window;
        TestSupport::waitUntil([&] { return !(window = visibleWindows("^" + title + "$").value(0)).isEmpty(); },
                               std::chrono::seconds(10));
        if (window.isEmpty())
            return;
        TestSupport::runTool("xdotool", {"windowfocus", "--sync", window});
        TestSupport::runTool("xdotool", QStringList{"key", "--delay", "100"} + keys);
    }
    // The save panel of that title (Qt's own panel: no desktop theme is set).
    static QString panel(const QString &title) { return visibleWindows("^" + title + "$").value(0); }
    // Answers the save panel by typing the path into its name field.
    static void answerSavePanel(const QString &panel, const QString &path) {
        TestSupport::runTool("xdotool", {"windowfocus", "--sync", panel});
        TestSupport::runTool("xdotool", {"key", "ctrl+a"});
        TestSupport::runTool("xdotool", {"type", "--delay", "20", path});
        TestSupport::runTool("xdotool", {"key", "Return"});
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
    QDBusConnection observer = bus.connect();
    EXPECT_TRUE(observer.interface()->isServiceRegistered(SingleInstance::serviceName).value());
}

TEST_F(ProgramTest, AMarkdownFileOpensInADocumentWindowAndOthersAreSkipped) {
    ASSERT_TRUE(bus.isRunning());
    const QString notes = files.write("Field notes.md", "# Field notes\n\nText.\n");
    files.write("list.txt", "not Markdown\n");
    start({"list.txt", "Field notes.md"}, bus.address());
    EXPECT_TRUE(windowShown("Field notes"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return recentPaths() == QStringList{notes}; })) << recentPaths().join(", ").toStdString();
}

TEST_F(ProgramTest, ASecondStartHandsItsFileToTheFirstAndEnds) {
    ASSERT_TRUE(bus.isRunning());
    files.write("first.md", "# First\n");
    const QString second = files.write("second.md", "# Second\n");
    QProcess *first = start({"first.md"}, bus.address());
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
    EXPECT_TRUE(windowShown("Corvane"));
    EXPECT_EQ(first->state(), QProcess::Running);
}

// A file name that reads as HTML, handed over on the command line and then over the bus: each
// ends in its alert, nothing it names is opened, and the program goes on.
TEST_F(ProgramTest, ANameThatLooksLikeHTMLEndsInItsAlert) {
    ASSERT_TRUE(bus.isRunning());
    TestSupport::HiddenNames hidden;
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
        pressKeys(alert, {"Escape"});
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
    // Again until the window has taken the keys.
    bool ended = false;
    for (int attempt = 0; attempt < 30 && !ended; ++attempt) {
        pressKeys("doc", {"ctrl+q"});
        ended = corvane->waitForFinished(1000);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(corvane->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(corvane->exitCode(), 0);
}

// The File menu from the keyboard, from its first item: New Document, Open Markdown…, Open
// Recent, Save, Export PDF…, then the Export submenu.
const QStringList toExportPDF{"alt+f", "Down", "Down", "Down", "Down", "Return"};
const QStringList toExportSubmenu{"alt+f", "Down", "Down", "Down", "Down", "Down", "Right"};

QByteArray longDocument() {
    QByteArray markdown = "# Field notes\n\nHerons wade at dawn.\n\n";
    for (int line = 1; line <= 80; ++line)
        markdown += "Entry " + QByteArray::number(line) + " of the heron count.\n\n";
    return markdown;
}

TEST_F(ProgramTest, ExportPDFShowsThePagesAndSavePDFWritesThem) {
    ASSERT_TRUE(bus.isRunning());
    files.write("notes.md", longDocument());
    QDir(files.path()).mkpath("out");
    const QString saved = files.filePath("out/Heron count.pdf");
    start({"notes.md"}, bus.address());
    ASSERT_TRUE(windowShown("notes"));

    // "Export PDF…" puts the preview in the window; once its pages show, the focus is on
    // "Save PDF" (enabled only with a rendered document), whose Space opens the save panel.
    QString savePanel;
    for (int attempt = 0; attempt < 10 && savePanel.isEmpty(); ++attempt) {
        pressKeys("notes", toExportPDF);
        TestSupport::waitUntil(
            [&] {
                pressKeys("notes", {"space"});
                return !(savePanel = panel("Save As")).isEmpty();
            },
            std::chrono::seconds(8));
    }
    ASSERT_FALSE(savePanel.isEmpty()) << "no save panel came up";
    screenshot("save-panel");
    answerSavePanel(savePanel, saved);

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
        QString savePanel;
        for (int attempt = 0; attempt < 10 && savePanel.isEmpty(); ++attempt) {
            pressKeys("notes", item.keys);
            TestSupport::waitUntil([&] { return !(savePanel = panel(item.panelTitle)).isEmpty(); }, std::chrono::seconds(4));
        }
        ASSERT_FALSE(savePanel.isEmpty()) << "no save panel came up";
        answerSavePanel(savePanel, files.filePath(item.file));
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

    QProcess *again = start({"third.md"}, bus.address());
    ASSERT_TRUE(again->waitForFinished(30000));
    ASSERT_TRUE(windowShown("third"));
    EXPECT_TRUE(TestSupport::waitUntil([] { return focusedTitle() == "third"; }, std::chrono::seconds(20)))
        << focusedTitle().toStdString();

    pressKeys("first", {"ctrl+n"});
    EXPECT_TRUE(TestSupport::waitUntil([] { return focusedTitle().startsWith("Untitled"); }, std::chrono::seconds(20)))
        << focusedTitle().toStdString();
    screenshot("focused-new-document");

    // The scratchpad's system-wide key, pressed while another window has the focus.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return hotKeyStatus() == "registered"; }, std::chrono::seconds(20)))
        << hotKeyStatus().toStdString();
    pressKeys("first", {"ctrl+shift+m"});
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

    pressKeys("heron", toExportPDF);
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            nodes = reader.showing();
            return AccessibilityBus::contains(nodes, "push button", "Save PDF");
        },
        std::chrono::seconds(30)))
        << "no PDF preview came up";
    EXPECT_FALSE(AccessibilityBus::contains(nodes, "web document"));
    EXPECT_FALSE(AccessibilityBus::contains(nodes, "label", "Herons wade at dawn."));

    pressKeys("heron", {"Escape"});
    EXPECT_TRUE(TestSupport::waitUntil(pageShowing, std::chrono::seconds(30))) << "the page did not come back";
    EXPECT_FALSE(AccessibilityBus::contains(nodes, "push button", "Save PDF"));
}

} // namespace
