/*
 * Clicks links in a rendered Markdown page with real mouse events and checks where each one leads:
 * a scroll, a new document window, the desktop's opener, a beep or nothing. SetUp writes the
 * linked notes before opening the start page, then records the page's address as the baseline that
 * later checks compare against. Clicks reach the page asynchronously, so a test that expects
 * nothing to happen follows its click with one on a missing wikilink and waits for the beep. The
 * fixture's controller, opener, beep and dialogs record the outcomes.
 */
#include "WindowsFixture.h"

#include "WebTestSupport.h"
#include "document/EditorViewController.h"
#include "document/PreviewWebViewController.h"
#include "web/HardenedPage.h"

#include <QTest>
#include <QWebEngineView>

using TestSupport::runScript;
using TestSupport::waitUntil;

namespace {

// Real clicks on the links of a real page in a document window.
class PreviewLinkClickTest : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        write("notes/Plans.md", "# Plans\n\nThe plans.\n");
        write("notes/other.md", "# Other\n\nThe other note.\n");
        write("notes/page.html", "<title>Page</title><p>local page</p>");
        // Eighty paragraphs make the page taller than the window, so the jump to the heading at
        // the end has to scroll. The links stand before them and are in view while the page is at
        // the top.
        QString filler;
        for (int i = 0; i < 80; ++i)
            filler += QString("Paragraph %1 of filler text.\n\n").arg(i);
        start = write("notes/Start.md",
                      "# Start\n\n"
                      "[anchor](#far) [[Plans]] [[Nowhere]] [other](other.md) [web](https://example.org/x) "
                      "[mail](mailto:a@example.org) [page](page.html) "
                      "<a id=\"blank\" href=\"page.html\" target=\"_blank\">blank</a> "
                      "<a id=\"blankweb\" href=\"https://example.org/blank\" target=\"_blank\">blank web</a>\n\n" +
                          filler.toUtf8() + "## Far\n\nThe end.\n");
        ASSERT_TRUE(controller->open(fileUrl(start), true));
        window = lastWindow();
        ASSERT_TRUE(waitForPage(window));
        shownPage = previewOf(window)->page()->url();
    }

    QWebEnginePage *page() const { return previewOf(window)->page(); }
    // Asks the page for the middle of the element and clicks there. The coordinates are relative
    // to the viewport and nothing is scrolled first, so the element must already be visible. The
    // selector is placed between single quotes in the script and so may contain only double ones.
    // If nothing matches, the script yields no pair of numbers and the size check names the
    // selector.
    void click(const QString &selector) {
        const QVariantList centre =
            runScript(page(), QString("(function(){var r=document.querySelector(%1).getBoundingClientRect();"
                                      "return [r.left + r.width / 2, r.top + r.height / 2];})()")
                                  .arg("'" + selector + "'"))
                .toList();
        ASSERT_EQ(centre.size(), 2) << selector.toStdString();
        // The web view hands its input to an inner widget, its focus proxy, so the mouse event has
        // to be sent there.
        QWidget *target = previewOf(window)->webView()->focusProxy();
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(centre[0].toInt(), centre[1].toInt()));
    }
    QString wikilink(const QString &target) const {
        return QString("article a[href=\"corvane-wikilink://%1\"]").arg(target);
    }
    // Clicks are handled in order: once the beep of a missing wikilink has come, every click
    // before it has been handled.
    void clickAndSettle(const QString &selector) {
        // Read before the tested click, so the wait is for exactly one beep more: from 2 it waits
        // for 3.
        const int before = beep->count();
        click(selector);
        click(wikilink("Nowhere"));
        ASSERT_TRUE(waitUntil([&] { return beep->count() == before + 1; })) << selector.toStdString();
    }
    QStringList openTexts() const {
        QStringList texts;
        for (DocumentWindow *w : controller->windows())
            texts.append(editorOf(w)->text());
        return texts;
    }

    QString start;
    // Remains the start page's window even after links open others, so page() and click() keep
    // acting on the start page.
    DocumentWindow *window = nullptr;
    QUrl shownPage;
};

TEST_F(PreviewLinkClickTest, AnAnchorScrollsThePageAndOpensNothing) {
    ASSERT_EQ(runScript(page(), "window.scrollY").toInt(), 0);
    click("article p a[href=\"#far\"]");
    EXPECT_TRUE(TestSupport::waitForScript(page(), "window.scrollY > 0"));
    // Back to the top first: the missing wikilink used next sits in the first paragraph, and its
    // position would lie outside the view after the jump. This is also why clickAndSettle is not
    // used here.
    runScript(page(), "window.scrollTo(0, 0)");
    ASSERT_TRUE(TestSupport::waitForScript(page(), "window.scrollY === 0"));
    const int before = beep->count();
    click(wikilink("Nowhere"));
    ASSERT_TRUE(waitUntil([&] { return beep->count() == before + 1; }));
    EXPECT_EQ(controller->windows().size(), 1);
    // Following the anchor may add "#far" to the address, so only the rest is compared.
    EXPECT_EQ(page()->url().adjusted(QUrl::RemoveFragment), shownPage);
    EXPECT_TRUE(opener->opened().isEmpty());
}

TEST_F(PreviewLinkClickTest, WikilinksAndMarkdownLinksOpenWindowsAndAMissingWikilinkBeeps) {
    struct Case {
        QString selector;
        QString text;
    };
    const Case cases[] = {
        {wikilink("Plans"), "# Plans\n\nThe plans.\n"},
        {"article a[href=\"other.md\"]", "# Other\n\nThe other note.\n"},
    };
    // Counts the start window too, so the two cases raise it from 1 to 3, and the missing wikilink
    // must leave it at 3.
    int windows = 1;
    for (const Case &c : cases) {
        click(c.selector);
        ASSERT_TRUE(waitUntil([&] { return controller->windows().size() == windows + 1; })) << c.selector.toStdString();
        ++windows;
        EXPECT_EQ(editorOf(lastWindow())->text(), c.text);
    }
    // Neither successful link may have beeped, which also lets the next wait look for a count of
    // exactly 1.
    EXPECT_EQ(beep->count(), 0);
    click(wikilink("Nowhere"));
    EXPECT_TRUE(waitUntil([&] { return beep->count() == 1; }));
    EXPECT_EQ(controller->windows().size(), windows);
    EXPECT_EQ(page()->url(), shownPage);
    EXPECT_TRUE(dialogs->openPanels().isEmpty());
}

TEST_F(PreviewLinkClickTest, WebAndMailLinksGoToTheDesktopOnlyWhileTheSettingAllowsIt) {
    const QString web = "article a[href=\"https://example.org/x\"]";
    const QString mail = "article a[href=\"mailto:a@example.org\"]";
    // Read at every click: a change between clicks counts.
    ASSERT_TRUE(defaults->setValue(MarkdownPreviewWindowController::openLinksExternallyKey, false));
    clickAndSettle(web);
    clickAndSettle(mail);
    EXPECT_TRUE(opener->opened().isEmpty());

    ASSERT_TRUE(defaults->setValue(MarkdownPreviewWindowController::openLinksExternallyKey, true));
    clickAndSettle(web);
    clickAndSettle(mail);
    // The whole list is compared, in order: the two clicks made while the setting was off must not
    // turn up late.
    EXPECT_EQ(opener->opened(), (QList<QUrl>{QUrl("https://example.org/x"), QUrl("mailto:a@example.org")}));
    EXPECT_EQ(controller->windows().size(), 1);
    EXPECT_EQ(page()->url(), shownPage);
}

TEST_F(PreviewLinkClickTest, LocalPagesAndNewWindowTargetsAreRefused) {
    // With the setting off, the web link with a new-window target has no permitted way out either.
    ASSERT_TRUE(defaults->setValue(MarkdownPreviewWindowController::openLinksExternallyKey, false));
    clickAndSettle("article a[href=\"page.html\"]");
    clickAndSettle("#blank");
    clickAndSettle("#blankweb");
    EXPECT_EQ(controller->windows().size(), 1);
    EXPECT_EQ(page()->url(), shownPage);
    // The last line of the start note is still in the article, so the content was not replaced
    // under an unchanged address.
    EXPECT_TRUE(runScript(page(), "document.querySelector('article').innerText.includes('The end.')").toBool());
    EXPECT_TRUE(opener->opened().isEmpty());
    EXPECT_EQ(openTexts().size(), 1);
}

} // namespace
