/*
 * Reads a Markdown file, renders it and loads the result into a web view that is created on first
 * use. Opening a file and following a wikilink both end in showPage, which records the document's
 * folder and hands the HTML to the page's loader. Link clicks arrive either as a signal from the
 * page or as a navigation question from the engine; both ask PreviewLinkPolicy and may lead to
 * openWikilink. The recorded folder is the shared state: the next wikilink is resolved against it.
 */
#include "PreviewViewController.h"

#include "HTMLTemplate.h"
#include "MarkdownWikilinkResolver.h"
#include "PageRenderService.h"
#include "RenderCustomization.h"
#include "foundation/CorvaneError.h"
#include "foundation/FileReader.h"
#include "foundation/PathNames.h"
#include "web/HardenedPage.h"
#include "web/PageContextMenu.h"
#include "web/PageLoader.h"

#include <QFileInfo>
#include <QTimer>
#include <QWebEngineView>

namespace {

// English is the only localization shipped, so it is the first preferred one.
QString previewLanguage() { return QStringLiteral("en"); }

// "&", "<", ">" and "\"" in this order; the apostrophe stays.
QString escapeErrorText(QString text) {
    // The ampersand has to go first: replaced last, it would escape the other results again, and
    // "a<b" would come out as "a&amp;lt;b" instead of "a&lt;b".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return text;
}

// For "/home/u/notes/a.md" this gives "/home/u/notes". Symbolic links are not followed, so a
// linked file counts as lying in the folder that holds the link.
QString folderOf(const QString &path) { return QFileInfo(path).absolutePath(); }

// The previewer asks no provider and adds no typography, and inlines no image: relative paths
// resolve against the page's folder. Rendered at once, on the main thread.
QString pageOf(const QString &markdown, const QString &title) {
    return PageRenderService::renderNow({.markdown = markdown,
                                         .context = RenderContext(std::nullopt, title, RenderPurpose::quickLook),
                                         .typography = PageRenderService::Typography::none,
                                         .provider = PageRenderService::Provider::none});
}

} // namespace

// Creates no web view; that waits for view() or the first file.
PreviewViewController::PreviewViewController(std::shared_ptr<Platform::SystemBeep> beep,
                                             Platform::PageAppearance appearance,
                                             std::shared_ptr<Platform::Clipboard> clipboard, QObject *parent)
    : QObject(parent), m_beep(std::move(beep)), m_appearance(appearance), m_clipboard(std::move(clipboard)) {}

// The view and the page are held through QPointer, so destroying the controller deletes neither of
// them.
PreviewViewController::~PreviewViewController() = default;

QWidget *PreviewViewController::view() {
    if (!m_webView)
        loadView();
    return m_webView;
}

void PreviewViewController::loadView() {
    m_webView = new QWebEngineView();
    m_page = new Platform::HardenedPage(nullptr, m_webView);
    // The engine waits for this answer before it goes on with a navigation, so the callback has to
    // decide at once and leave any new load for later.
    m_page->setNavigationPolicy([this](const QUrl &url, QWebEnginePage::NavigationType type, bool) {
        return decideNavigation(url, type);
    });
    // Queued, so that a wikilink's load starts from the event loop and not while the page is still
    // emitting the signal.
    connect(m_page, &Platform::HardenedPage::linkActivated, this, &PreviewViewController::onLinkActivated,
            Qt::QueuedConnection);
    // No white frame before a dark page's first paint.
    m_page->setBackgroundColor(pageBackground(m_appearance));
    m_webView->setPage(m_page);
    m_webView->setAccessibleName(tr("Rendered Markdown"));
    new Platform::PageContextMenu(m_webView, m_page, [clipboard = m_clipboard](const QString &text) { clipboard->setText(text); });
}

// The dark colour is rgb(13, 17, 23). It has to equal the body background in the page's style, or
// the view changes colour when the page first paints.
QColor PreviewViewController::pageBackground(Platform::PageAppearance appearance) {
    return appearance == Platform::PageAppearance::dark ? QColor(0x0D, 0x11, 0x17) : QColor(0xFF, 0xFF, 0xFF);
}

// The body is escaped here, but the title is passed as plain text because HTMLTemplate::build
// escapes it; escaping it here too would show entities in the title.
QString PreviewViewController::errorPage(const QUrl &fileUrl) {
    const QString title = Platform::deletingPathExtension(fileUrl.fileName());
    const QString message = tr("Could not read file: %1").arg(fileUrl.fileName());
    const QString body = QStringLiteral("<p lang=\"") + escapeErrorText(previewLanguage()) + QStringLiteral("\"><em>") +
                         escapeErrorText(message) + QStringLiteral("</em></p>");
    return HTMLTemplate::build(body, title, RenderCustomization::none());
}

void PreviewViewController::preparePreviewOfFile(const QUrl &fileUrl,
                                                 std::function<void(std::optional<QString> error)> completion) {
    // Makes sure that m_page exists, since showPage uses it without a check.
    view();
    const QString path = fileUrl.toLocalFile();
    const QString title = Platform::deletingPathExtension(fileUrl.fileName());
    QString html;
    // Rendering is inside the try as well, so a CorvaneError from either step ends in the error
    // page. The completion then still gets no error, because the error page counts as the preview.
    try {
        const QString markdown = Platform::FileReader::readUtf8(path, Platform::FileReader::kDisplayLimit);
        html = pageOf(markdown, title);
    } catch (const CorvaneError &) {
        html = errorPage(fileUrl);
    }
    showPage(html, folderOf(path));
    // The host hears back once this call has returned, after the load has started.
    QTimer::singleShot(0, this, [completion = std::move(completion)] { completion(std::nullopt); });
}

void PreviewViewController::showPage(const QString &html, const QString &folder) {
    // Replaced with every page shown, so the wikilinks of a linked note are looked up beside that
    // note and not beside the first file.
    m_currentDirectory = folder;
    m_page->loader()->load(html, folder, m_appearance);
}

bool PreviewViewController::decideNavigation(const QUrl &url, QWebEnginePage::NavigationType type) {
    const auto navigation = type == QWebEnginePage::NavigationTypeLinkClicked ? PreviewLinkPolicy::Navigation::linkActivated
                                                                              : PreviewLinkPolicy::Navigation::other;
    // The URL is classified against the mapping of the page loaded last, so the same address can
    // be allowed for one page and refused after the next load.
    const auto decision = PreviewLinkPolicy::decide(navigation, m_page->loader()->mapping().classify(url));
    if (decision.followWikilink) {
        // Never start a load from inside the engine's question.
        QTimer::singleShot(0, this, [this, href = url.toString(QUrl::FullyEncoded)] { openWikilink(href); });
    }
    return decision.allow;
}

void PreviewViewController::onLinkActivated(const QString &href) {
    const auto decision = PreviewLinkPolicy::decide(PreviewLinkPolicy::Navigation::linkActivated,
                                                    m_page->loader()->mapping().classify(href));
    if (decision.followWikilink)
        openWikilink(href);
}

// An href that is no wikilink is dropped without a sound, which is how web, mail and file links
// end up ignored. A wikilink that cannot be opened beeps. In each of these cases the function
// returns before showPage, so the page and its folder stay as they were.
void PreviewViewController::openWikilink(const QString &href) {
    const std::optional<QString> target = MarkdownWikilinkResolver::target(href);
    if (!target)
        return;
    if (!m_currentDirectory) {
        m_beep->beep();
        return;
    }
    const std::optional<QUrl> file = MarkdownWikilinkResolver::resolve(*target, QUrl::fromLocalFile(*m_currentDirectory));
    if (!file) {
        m_beep->beep();
        return;
    }
    const QString path = file->toLocalFile();
    QString markdown;
    try {
        markdown = Platform::FileReader::readUtf8(path, Platform::FileReader::kDisplayLimit);
    } catch (const CorvaneError &) {
        m_beep->beep();
        return;
    }
    showPage(pageOf(markdown, Platform::deletingPathExtension(file->fileName())), folderOf(path));
}
