/*
 * Drives the real controller in a real preview window, with only the beep and the clipboard faked.
 * The fixture's open() shows a file and waits until the page reports that rendering has finished;
 * the tests then read the page through scripts and act on it with mouse, keyboard or script
 * clicks. Whether something was refused is read from three places: the beep count, the page's
 * count of refused navigations, and an unchanged title or address. A test may call open() again,
 * which replaces the window but keeps the folder and the fakes.
 */
#include "PreviewViewController.h"
#include "web/PreviewHostWindow.h"

#include "WebTestSupport.h"
#include "fakes/FakeClipboard.h"
#include "fakes/FakeSystemBeep.h"
#include "web/HardenedPage.h"
#include "web/PageLoader.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

using namespace TestSupport;

namespace {

// A 2×2 PNG.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAEklEQVR42mP8z8DwnwEJMCJzAEU/Af+0ngGvAAAAAElFTkSuQmCC");

// The heading's own text, without its anchor link.
const char *kHeadingText = "(function(){var h=document.querySelector('article h1').cloneNode(true);"
                           "h.querySelectorAll('.corvane-heading-anchor').forEach(function(a){a.remove();});"
                           "return h.textContent.trim();})()";

// The page sets this attribute itself. Waiting for it keeps a test from reading a page whose
// diagrams or formulas are still being built.
const char *kReady = "document.documentElement.getAttribute('data-nubrell-render-status') === 'ready'";

// The process's peak resident memory in bytes.
qint64 peakResidentBytes() {
    // Linux only. Gives 0 if the file cannot be opened or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel reports kilobytes: "VmHWM:  204800 kB" loses its six-character label, is cut
        // at the space to "204800" and becomes 209715200 bytes.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

class PreviewWindowTest : public testing::Test {
protected:
    // Opens the file in a preview window as CorvaneQL does and waits for its page.
    void open(const QString &path, Platform::PageAppearance appearance = Platform::PageAppearance::light) {
        auto controller = std::make_unique<PreviewViewController>(m_beep, appearance, m_clipboard);
        // The window takes ownership of the controller, so this plain pointer is good only as long
        // as m_window is. On a second open() it already points to the new controller when the old
        // window is destroyed.
        m_controller = controller.get();
        m_window = std::make_unique<Platform::PreviewHostWindow>(std::move(controller));
        m_window->present(QUrl::fromLocalFile(path));
        // A failed ASSERT ends only this helper, not the test that called it.
        ASSERT_TRUE(waitUntil([&] { return m_window->isVisible(); }));
        ASSERT_TRUE(waitForScript(page(), kReady));
    }
    QWebEnginePage *page() const { return m_controller->page(); }
    QVariant js(const QString &script) { return runScript(page(), script); }
    // Clicks the element with a real mouse event on the view.
    void clickElement(const QString &selector, Qt::MouseButton button = Qt::LeftButton) {
        // Asks the page for the element's centre, measured from the top left of the viewport, and
        // uses it as a position in the widget. The selector is put between single quotes, so it
        // may contain double quotes but no single ones.
        const QVariantList center =
            js(QString("(function(){var r=document.querySelector(%1).getBoundingClientRect();"
                       "return [r.left + r.width / 2, r.top + r.height / 2];})()")
                   .arg(QString("'%1'").arg(selector)))
                .toList();
        ASSERT_EQ(center.size(), 2) << selector.toStdString();
        // The web view passes its input to an inner widget, its focus proxy. Events sent to the
        // view itself would not reach the page.
        QWidget *target = m_controller->webView()->focusProxy();
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, button, {}, QPoint(center[0].toInt(), center[1].toInt()));
    }
    // A navigation the page starts after everything the test did: the engine asks about
    // navigations in the order the page starts them, so once this one is refused, whatever
    // the test's actions started has been decided too. Returns the refusals before it.
    int refusalsBeforeAMarker() {
        const int before = m_controller->page()->refusedNavigations();
        // The address resolves to a sibling of the document, which the policy refuses, so the page
        // survives and the count must rise.
        js("location.href = 'marker.html'");
        EXPECT_TRUE(waitUntil([&] { return m_controller->page()->refusedNavigations() > before; }));
        return before;
    }

    // Declared first and so destroyed last: the files are still there while the window is being
    // torn down.
    ScratchDir m_dir;
    // Shared by all windows of one test, so the count adds up over several open() calls.
    std::shared_ptr<Platform::FakeSystemBeep> m_beep = std::make_shared<Platform::FakeSystemBeep>();
    std::shared_ptr<Platform::FakeClipboard> m_clipboard = std::make_shared<Platform::FakeClipboard>();
    std::unique_ptr<Platform::PreviewHostWindow> m_window;
    PreviewViewController *m_controller = nullptr;
};

TEST_F(PreviewWindowTest, RendersTheDocumentWithItsTitleHeadingAndImages) {
    m_dir.write("My Notes/pic.png", kPng);
    // Lies outside the document's own folder and is reached by "../img/", so the test covers paths
    // that climb as well as paths beside the file.
    m_dir.write("img/beside.png", kPng);
    const QString path = m_dir.write("My Notes/Trip.notes.md",
                                     "# Heading One\n\nText.\n\n![pic](pic.png)\n\n![beside](../img/beside.png)\n");
    open(path);
    // The window shows the whole file name, whereas the page title loses only the last extension:
    // "Trip.notes.md" becomes "Trip.notes".
    EXPECT_EQ(m_window->windowTitle(), "Trip.notes.md");
    EXPECT_EQ(js("document.title").toString(), "Trip.notes");
    EXPECT_EQ(js(kHeadingText).toString(), "Heading One");
    // A broken image also reports itself as complete, but with a width of 0. A width of 2 proves
    // that the picture was loaded and decoded.
    for (int image : {0, 1})
        EXPECT_TRUE(waitForScript(page(), QString("(function(){var i=document.querySelectorAll('article img')[%1];"
                                                  "return i.complete && i.naturalWidth === 2;})()").arg(image),
                                  std::chrono::seconds(5))) << image;
    EXPECT_EQ(m_controller->currentDirectory(), QFileInfo(path).absolutePath());
    EXPECT_EQ(m_controller->webView()->accessibleName(), "Rendered Markdown");
}

TEST_F(PreviewWindowTest, ARichDocumentRendersEveryPart) {
    open(QStringLiteral(CORVANE_TEST_DATA_DIR "/Rich.md"));
    EXPECT_EQ(js("document.documentElement.getAttribute('data-nubrell-render-status')").toString(), "ready");
    // The exact numbers, such as five contents links, two formulas and two table rows, belong to
    // Rich.md and have to change together with it.
    const std::pair<const char *, const char *> parts[] = {
        {"chips", "document.querySelectorAll('.corvane-frontmatter .corvane-chip').length > 0"},
        {"contents", "document.querySelectorAll('.corvane-toc .corvane-toc-link').length === 5"},
        {"highlighted code", "document.querySelector('pre code.hljs .hljs-keyword') !== null"},
        {"diagram", "document.querySelector('.mermaid svg') !== null"},
        {"formulas", "document.querySelectorAll('mjx-container svg').length === 2"},
        {"table", "document.querySelectorAll('article table tbody tr').length === 2"},
        {"wikilink", "document.querySelector('a[href=\"corvane-wikilink://Linked%20Note\"]') !== null"},
    };
    for (const auto &[part, check] : parts)
        EXPECT_TRUE(js(check).toBool()) << part;
}

TEST_F(PreviewWindowTest, TheViewShowsThePageBackgroundBeforeThePagePaints) {
    using Platform::PageAppearance;
    for (const PageAppearance appearance : {PageAppearance::light, PageAppearance::dark}) {
        open(m_dir.write("a.md", "x"), appearance);
        const QColor view = page()->backgroundColor();
        EXPECT_EQ(view, PreviewViewController::pageBackground(appearance));
        // Ties the C++ colour to the style sheet: for the dark page both sides must read "rgb(13,
        // 17, 23)". If one is changed alone, this fails.
        EXPECT_EQ(js("getComputedStyle(document.body).backgroundColor").toString(),
                  QString("rgb(%1, %2, %3)").arg(view.red()).arg(view.green()).arg(view.blue()));
    }
}

TEST_F(PreviewWindowTest, ContextMenuHoldsOnlyWhatWorks) {
    m_dir.write("notes/Other note.md", "# Other\n");
    open(m_dir.write("notes/Menu.md", "# Menu\n\nPlain words here.\n\n[other](Other%20note.md) and [web](https://example.org/x)\n"));
    struct Case {
        const char *selector;
        bool selectFirst;
        QStringList actions;
        QString copiedLink; // what Copy Link Address puts on the clipboard
    };
    // Copy appears only with a selection and Copy Link Address only on a link. The relative link
    // must be copied as a file URL, which other programs can open, and not as an address in the
    // page's private scheme.
    const Case cases[] = {
        {"article p", false, {"selectAllAction"}, {}},
        {"article p", true, {"copyAction", "selectAllAction"}, {}},
        {"article a[href^=\"Other\"]", false, {"copyLinkAction", "selectAllAction"},
         QUrl::fromLocalFile(m_dir.filePath("notes/Other note.md")).toString(QUrl::FullyEncoded)},
        {"article a[href^=\"https\"]", false, {"copyLinkAction", "selectAllAction"}, "https://example.org/x"},
    };
    for (const Case &c : cases) {
        // The trailing ", true" makes the script return a plain value. Clearing the selection in
        // the other cases keeps the one made in the second case from adding a Copy entry to the
        // later menus.
        js(c.selectFirst ? QString("getSelection().selectAllChildren(document.querySelector('%1')), true").arg(c.selector)
                         : QString("getSelection().removeAllRanges(), true"));
        clickElement(c.selector, Qt::RightButton);
        QMenu *menu = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            menu = m_controller->webView()->findChild<QMenu *>("pageContextMenu");
            return menu && menu->isVisible();
        })) << c.selector;
        QStringList names;
        for (QAction *action : menu->actions())
            names << action->objectName();
        EXPECT_EQ(names, c.actions) << c.selector;
        if (!c.copiedLink.isEmpty()) {
            // The action is triggered directly instead of being clicked, so the result does not
            // depend on where the menu opens.
            for (QAction *action : menu->actions()) {
                if (action->objectName() == "copyLinkAction")
                    action->trigger();
            }
            ASSERT_TRUE(m_clipboard->item().has_value());
            EXPECT_EQ(m_clipboard->item()->text, c.copiedLink);
        }
        menu->close();
        // Waits until the closed menu is really gone; otherwise the search in the next case could
        // find the old one.
        ASSERT_TRUE(waitUntil([&] { return !m_controller->webView()->findChild<QMenu *>("pageContextMenu"); }));
    }
}

TEST_F(PreviewWindowTest, FitsTheWindowToTheScreen) {
    open(m_dir.write("a.md", "x"));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is hidden from no part of the calculation: it takes its size from the available
    // area, which leaves out panels and docks, and is centred in it.
    EXPECT_EQ(m_window->size(), Platform::PreviewHostWindow::fittingSize(available.size()));
    EXPECT_EQ(m_window->geometry().center(), available.center());
    // The numbers fit 85 percent of each side, capped at 900 by 1100. A side of 800 gives 680;
    // 1080 gives 918; 1440 would give 1224 and is cut to 1100, just as the width of 2560 is cut to
    // 900.
    EXPECT_EQ(Platform::PreviewHostWindow::fittingSize(QSize(800, 800)), QSize(680, 680));
    EXPECT_EQ(Platform::PreviewHostWindow::fittingSize(QSize(2560, 1440)), QSize(900, 1100));
    EXPECT_EQ(Platform::PreviewHostWindow::fittingSize(QSize(1920, 1080)), QSize(900, 918));
}

TEST_F(PreviewWindowTest, AnUnreadableFileShowsTheErrorPageWithItsNameEscaped) {
    // Holds all four characters that the error text escapes, and an apostrophe, which it leaves
    // alone.
    const QString name = "a&b <\"x\">'s.md";
    // The bytes FF and FE never occur in UTF-8, so the file exists and can be opened but fails to
    // decode.
    open(m_dir.write(name, QByteArray("# T\n\xff\xfe broken\n")));
    EXPECT_EQ(js("document.querySelector('article').textContent").toString(), "Could not read file: " + name);
    EXPECT_EQ(js("document.querySelector('article p').lang").toString(), "en");
    EXPECT_EQ(js("document.querySelector('article em').textContent").toString(), "Could not read file: " + name);
    EXPECT_EQ(js("document.title").toString(), "a&b <\"x\">'s");
    const QString html = PreviewViewController::errorPage(QUrl::fromLocalFile(m_dir.filePath(name)));
    EXPECT_TRUE(html.contains("<p lang=\"en\"><em>Could not read file: a&amp;b &lt;&quot;x&quot;&gt;'s.md</em></p>"));
    // The apostrophe shows who escapes what: the template turns it into "&#39;" in the title,
    // while the body above keeps it as it is.
    EXPECT_TRUE(html.contains("<title>a&amp;b &lt;&quot;x&quot;&gt;&#39;s</title>"));
}

// Opening a FIFO for reading normally blocks until someone writes to it, and nobody does here.
// That the error page appears at all shows that the reader does not wait.
TEST_F(PreviewWindowTest, AFifoShowsTheErrorPage) {
    open(m_dir.makeFifo("p.md"));
    EXPECT_EQ(js("document.querySelector('article').textContent").toString(), "Could not read file: p.md");
    EXPECT_EQ(js("document.title").toString(), "p");
}

TEST_F(PreviewWindowTest, AFileNameHoldingPlaceholdersLendsNoNonceToTheDocument) {
    // Were the name's placeholders filled, the body would close the title and its script would
    // carry the page's nonce.
    open(m_dir.write("{{CONTENT}}{{SCRIPT_NONCE}} x.md",
                     "Text\n\n</title><script src=\"data:text/javascript,window.__ran=1\" nonce="));
    // The document's script would set this variable, so "undefined" means that it did not run.
    EXPECT_EQ(js("typeof window.__ran").toString(), "undefined");
    // The braces have to come through as ordinary text, with nothing filled in.
    EXPECT_EQ(js("document.title").toString(), "{{CONTENT}}{{SCRIPT_NONCE}} x");
}

TEST_F(PreviewWindowTest, DocumentsOverTheDisplayLimitShowTheErrorUnread) {
    // Sparse files: their size is known before a byte is read. A small note first, so the web
    // engine's own start-up is not counted against the refused files.
    open(m_dir.write("warm.md", "# Warm\n"));
    // The sizes are 3 GiB, which no signed 32-bit number can hold, and 65 MiB, which must also be
    // over the display limit.
    const std::pair<const char *, qint64> files[] = {{"huge.md", qint64(3) << 30}, {"big.md", qint64(65) << 20}};
    for (const auto &[name, size] : files) {
        SCOPED_TRACE(name);
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Growing an empty file this way writes no data, so the test needs hardly any disk space.
        ASSERT_TRUE(file.resize(size));
        file.close();
        // The peak never falls, so the difference shows only what opening this file added to it.
        const qint64 before = peakResidentBytes();
        open(file.fileName());
        EXPECT_EQ(js("document.querySelector('article').textContent").toString(),
                  QStringLiteral("Could not read file: %1").arg(QLatin1String(name)));
        // The bound is below the size of the smaller file, 65 MiB, so it leaves no room for
        // holding even that one in memory.
        EXPECT_LT(peakResidentBytes() - before, qint64(48) << 20);
    }
    // Reached by a wikilink, the same files only beep.
    open(m_dir.write("Start.md", "# Start\n\n[[huge]] [[big]]\n"));
    for (int i = 0; i < 2; ++i) {
        js(QString("document.querySelectorAll('article a[href^=\"corvane-wikilink:\"]')[%1].click()").arg(i));
        // Each click waits for its own beep, so two beeps from one link cannot pass for one from
        // each.
        ASSERT_TRUE(waitUntil([&] { return m_beep->count() == i + 1; })) << i;
    }
    // The title is still that of the first note, so neither link replaced the page.
    EXPECT_EQ(js("document.title").toString(), "Start");
}

TEST_F(PreviewWindowTest, AWikilinkShowsTheLinkedNoteInTheSamePreview) {
    m_dir.write("notes/Linked Note.md", "# Linked\n\nBack to [[Start]].\n");
    // The part after the bar is only the text shown; the link leads to "Linked Note".
    open(m_dir.write("notes/Start.md", "# Start\n\nSee [[Linked Note|the note]].\n"));
    const QUrl first = page()->url();
    clickElement("article a[href^=\"corvane-wikilink:\"]");
    ASSERT_TRUE(waitForScript(page(), "document.title === 'Linked Note'"));
    EXPECT_EQ(js(kHeadingText).toString(), "Linked");
    // Each load gets an address of its own, even within one folder, so a changed address proves
    // that a new page was loaded.
    EXPECT_NE(page()->url(), first);
    EXPECT_EQ(m_controller->currentDirectory(), m_dir.filePath("notes"));
    EXPECT_EQ(m_beep->count(), 0);
    // And back again, through the link of the note itself.
    ASSERT_TRUE(waitForScript(page(), kReady));
    // Clicked by script this time, where the first link was clicked with the mouse, so both ways
    // of activating a link are covered.
    js("document.querySelector('article a[href^=\"corvane-wikilink:\"]').click()");
    EXPECT_TRUE(waitForScript(page(), "document.title === 'Start'"));
    EXPECT_EQ(m_beep->count(), 0);
}

TEST_F(PreviewWindowTest, AWikilinkThatCannotBeFollowedBeepsAndKeepsThePage) {
    // The three links fail for different reasons: no such note, a note that is a pipe, and a note
    // whose lone byte E9 is not valid UTF-8.
    m_dir.makeFifo("Pipe.md");
    m_dir.write("Latin.md", QByteArray("caf\xe9"));
    open(m_dir.write("Start.md", "# Start\n\n[[Nowhere]] [[Pipe]] [[Latin]]\n"));
    const QUrl shown = page()->url();
    for (int i = 0; i < 3; ++i) {
        js(QString("document.querySelectorAll('article a[href^=\"corvane-wikilink:\"]')[%1].click()").arg(i));
        ASSERT_TRUE(waitUntil([&] { return m_beep->count() == i + 1; })) << i;
    }
    EXPECT_EQ(refusalsBeforeAMarker(), 0) << "a click reached the engine as a navigation";
    EXPECT_EQ(m_beep->count(), 3);
    // An equal address means that the page was not even loaded again.
    EXPECT_EQ(page()->url(), shown);
    EXPECT_EQ(js("document.title").toString(), "Start");
}

TEST_F(PreviewWindowTest, RawHtmlRefreshesAndLinksToLocalPagesDoNotLeaveThePage) {
    m_dir.write("evil.html", "<title>Evil</title><p>evil</p>");
    m_dir.write("other.md", "# Other\n");
    // The refresh fires one second after the load and needs no click, so it tests navigations that
    // the page starts by itself.
    open(m_dir.write("Start.md", "# Start\n\n<meta http-equiv=\"refresh\" content=\"1;url=evil.html\">\n\n"
                                 "[page](evil.html) [fragment](evil.html#a) [note](other.md) "
                                 "[web](https://example.org/#x) [top](#start)\n"));
    const QUrl shown = page()->url();
    // The refresh, a second after the load, is refused: the only navigation so far.
    EXPECT_TRUE(waitUntil([&] { return m_controller->page()->refusedNavigations() > 0; }));
    for (const char *selector : {"a[href=\"evil.html\"]", "a[href=\"evil.html#a\"]", "a[href=\"other.md\"]",
                                 "a[href=\"https://example.org/#x\"]"})
        clickElement(QString("article ") + selector);
    // The clicks reach the engine as no navigation at all.
    EXPECT_EQ(refusalsBeforeAMarker(), 1);
    EXPECT_EQ(page()->url().adjusted(QUrl::RemoveFragment), shown);
    EXPECT_EQ(js("document.title").toString(), "Start");
    // Ordinary links are ignored in silence; the beep is kept for wikilinks that cannot be opened.
    EXPECT_EQ(m_beep->count(), 0);
}

TEST_F(PreviewWindowTest, SpaceAndEscapeCloseTheWindowWhileThePageHasFocus) {
    // Each key needs a fresh window, because the one before has closed its own.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
        open(m_dir.write("a.md", "# A\n\nText\n"));
        QWidget *focus = m_controller->webView()->focusProxy();
        ASSERT_NE(focus, nullptr);
        // With the focus inside the page, key presses go to the engine's widget first, so this
        // proves that the window notices them there too.
        focus->setFocus();
        ASSERT_TRUE(waitUntil([&] { return focus->hasFocus(); }));
        QTest::keyClick(focus, key);
        EXPECT_TRUE(waitUntil([&] { return !m_window->isVisible(); })) << key;
    }
}

} // namespace
