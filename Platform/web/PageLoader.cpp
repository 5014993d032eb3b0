/*
 * Publishes each page under a new generation of one view and, where possible, swaps just the
 * article of the page already shown. load() raises the generation, records the page in m_shown,
 * hands the rewritten text to the scheme handler and then navigates. onLoadingChanged() marks that
 * record as loaded, which replaceArticleOrLoad() requires before it runs a script in the page
 * instead of loading. The script's outcome comes back through takeReport(), matched by
 * m_replacement, and ends in articleReplaced().
 */
#include "web/PageLoader.h"

#include "foundation/EmbeddedText.h"
#include "web/PageDom.h"
#include "web/PageRequestInterceptor.h"
#include "web/PageRewrite.h"
#include "web/PageSchemeHandler.h"
#include "web/ScriptLiteral.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

namespace Platform {

namespace {

// The enum's values index kLibraryNames and the arrays in Shown through int(library), so all of
// them must keep the same order and length.
constexpr PageLibraries::Library kLibraries[] = {PageLibraries::Library::highlighting, PageLibraries::Library::diagrams,
                                                 PageLibraries::Library::mathematics};
constexpr const char *kLibraryNames[] = {"highlighting", "diagrams", "mathematics"};

// The replacements' reports carry it; only our own script knows it.
const QString &reportToken() {
    // Made once per process: 32 hex digits and a colon. takeReport() cuts off exactly this prefix
    // and parses the rest as JSON.
    static const QString token = QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char(':');
    return token;
}

// Must evaluate to a function, because replaceArticleOrLoad() appends an argument list in
// parentheses directly after this text.
const QString &replacementScript() {
    static const QString text = EmbeddedText::read(QStringLiteral(":/Platform/web/scripts/replace-article.js"))
                                    .replace(QLatin1String("%DOM%"), PageDom::prelude());
    return text;
}

// Passes a folder through a mapping, as load() does, so that it can be compared with
// Shown::folder, which holds the mapping's form of it.
std::optional<QString> cleanFolder(const std::optional<QString> &folder) {
    return PageUrlMapping(QString(), folder, 0).folder();
}

} // namespace

// Starts at generation 0, so the first load() publishes generation 1 under a view id that stays
// the same for the loader's life.
PageLoader::PageLoader(QWebEnginePage *page)
    : QObject(page), m_page(page), m_handler(PageSchemeHandler::forProfile(page->profile())),
      m_mapping(PageSchemeHandler::newViewId(), std::nullopt, 0) {
    PageRequestInterceptor::forProfile(page->profile());
    connect(page, &QWebEnginePage::loadingChanged, this, &PageLoader::onLoadingChanged);
    // A page whose process has gone has no article to replace, and no report will come.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_shown.reset();
        if (m_replacement)
            endReplacement(false);
    });
}

PageLoader::~PageLoader() {
    if (m_handler)
        m_handler->withdraw(viewId());
}

QUrl PageLoader::load(const QString &html, const std::optional<QString> &folder,
                      std::optional<PageAppearance> appearance) {
    // Must come first: the folder, hold script URL and page URL used below are all read from this
    // new mapping.
    m_mapping = PageUrlMapping(viewId(), folder, m_mapping.generation() + 1);
    // A replacement still running reports into a page that is going.
    m_replacement = 0;
    m_shown.reset();
    if (m_replacesArticles) {
        // A page that yields no article leaves m_shown empty, and the next replaceArticleOrLoad()
        // then loads.
        if (std::optional<PageArticle> article = PageArticle::of(html))
            m_shown = Shown{std::move(*article), m_mapping.folder(), appearance, {}, {}, {}, false};
    }
    if (m_handler) {
        PageSchemeHandler::Publication publication{m_mapping.folder(), m_mapping.generation(), {}, {}};
        PageRewrite::ForEngine edits;
        edits.appearance = appearance;
        edits.holdScript = m_mapping.holdScriptUrl().toString(QUrl::FullyEncoded);
        const PageLibraries::Uses uses = PageLibraries::usesOf(html);
        if (m_shown)
            m_shown->served = uses;
        edits.externalScript = [&](QStringView text) -> std::optional<QString> {
            const auto library = PageLibraries::identify(text);
            // The view points into html itself, so the pointer difference is the script's offset.
            // A library starting at character 2000 with 300000 characters is kept as {2000,
            // 300000} and later sliced out of article.html(), without storing a second copy.
            if (library && m_shown)
                m_shown->libraries[int(*library)] = std::pair{text.data() - html.constData(), text.size()};
            // A library the page does not use keeps its element and nonce but runs nothing.
            if (library && !uses.uses(*library))
                return m_handler->emptyScriptUrl(viewId(), m_mapping.folder());
            PageSchemeHandler::ScriptLink link = m_handler->scriptLink(viewId(), m_mapping.folder(), text);
            publication.scripts.append(link.id);
            return link.url;
        };
        // Runs the callback above while it walks the page, which fills publication.scripts and the
        // library positions. The publication may therefore be moved to the handler only after this
        // line.
        publication.html = PageRewrite::forEngine(html, edits);
        m_handler->publish(viewId(), std::move(publication));
    }
    const QUrl url = m_mapping.pageUrl();
    // Both flags are set before the page is told to load, so the engine's navigation request and
    // the end of the load find them ready.
    m_navigationStarted = true;
    m_reported = false;
    m_page->load(url);
    return url;
}

bool PageLoader::replaceArticleOrLoad(const QString &html, const std::optional<QString> &folder,
                                      std::optional<PageAppearance> appearance) {
    std::optional<PageArticle> article;
    if (m_handler && m_shown && m_shown->loaded && !m_replacement && m_shown->folder == cleanFolder(folder) &&
        m_shown->appearance == appearance)
        article = PageArticle::of(html);
    if (!article || !article->sameApartFromContent(m_shown->article)) {
        load(html, folder, appearance);
        return false;
    }
    // The script gets two objects keyed by library name: whether the new article needs it, and a
    // URL or null. If the page was served without mathematics and the new article contains a
    // formula, needed.mathematics is true and sources.mathematics is the admitted URL.
    const PageLibraries::Uses needs = PageLibraries::usesOf(html);
    QJsonObject needed, sources;
    for (PageLibraries::Library library : kLibraries) {
        const int i = int(library);
        const QLatin1String name(kLibraryNames[i]);
        needed.insert(name, needs.uses(library));
        // A library the page was served without is admitted to it on its first need.
        if (needs.uses(library) && !m_shown->served.uses(library) && m_shown->libraries[i] &&
            m_shown->admitted[i].isEmpty()) {
            const auto [from, length] = *m_shown->libraries[i];
            const PageSchemeHandler::ScriptLink link =
                m_handler->scriptLink(viewId(), m_mapping.folder(), QStringView(m_shown->article.html()).sliced(from, length));
            m_handler->admitScript(viewId(), link.id);
            // Kept until the next load(), so a later article needing the same library reuses this
            // URL and admits nothing again.
            m_shown->admitted[i] = link.url;
        }
        sources.insert(name, m_shown->admitted[i].isEmpty() ? QJsonValue() : QJsonValue(m_shown->admitted[i]));
    }
    // Style elements of the article follow the appearance as the loaded page's do.
    QString content = article->content().toString();
    if (appearance && content.contains(QLatin1String("<style"), Qt::CaseInsensitive))
        content = PageRewrite::applyAppearance(content, *appearance);

    // The counter is not reset by load(), so a late report or callback of an earlier replacement,
    // say 3 while 4 runs, cannot match.
    const quint64 id = ++m_replacements;
    m_replacement = id;
    QString script;
    // Allows for escaping and the short arguments; a low estimate costs a reallocation, nothing
    // else.
    script.reserve(replacementScript().size() + content.size() + content.size() / 16 + 512);
    script += replacementScript();
    script += QLatin1Char('(');
    ScriptLiteral::append(script, reportToken());
    script += QStringLiteral(",%1,").arg(id);
    ScriptLiteral::append(script, m_shown->article.nonce());
    script += QLatin1Char(',');
    ScriptLiteral::append(script, content);
    script += QLatin1Char(',') + QString::fromUtf8(QJsonDocument(needed).toJson(QJsonDocument::Compact)) + QLatin1Char(',') +
              QString::fromUtf8(QJsonDocument(sources).toJson(QJsonDocument::Compact)) + QStringLiteral(");");
    const QPointer<PageLoader> self(this);
    // The callback may come after the loader is destroyed or another replacement has begun, hence
    // the QPointer and the id check. The page text is captured by value for the fallback load,
    // which ends in pageLoadFinished() and not in articleReplaced().
    m_page->runJavaScript(script, QWebEngineScript::MainWorld, [self, id, html, folder, appearance](const QVariant &started) {
        if (!self || self->m_replacement != id || started.toBool())
            return;
        // No article to replace after all (the page is not what it was): a new page.
        self->m_replacement = 0;
        self->load(html, folder, appearance);
    });
    return true;
}

// Returns true for an outdated report too, which is taken without a signal. Malformed JSON gives
// an empty object whose article number reads as 0, and that never equals a running replacement.
bool PageLoader::takeReport(const QString &message) {
    if (!message.startsWith(reportToken()))
        return false;
    const QJsonObject report = QJsonDocument::fromJson(message.sliced(reportToken().size()).toUtf8()).object();
    if (m_replacement && report.value(QLatin1String("article")).toInteger() == qint64(m_replacement))
        endReplacement(report.value(QLatin1String("status")).toString() == QLatin1String("ready"));
    return true;
}

void PageLoader::endReplacement(bool ready) {
    // Cleared before the signal, so a connected slot can start the next replacement at once.
    m_replacement = 0;
    emit articleReplaced(ready);
}

bool PageLoader::takeStartedNavigation(const QUrl &url) {
    // The fragment is ignored in the comparison. A second request for the same URL finds the flag
    // already cleared and gets false.
    if (!m_navigationStarted || url.adjusted(QUrl::RemoveFragment) != pageUrl())
        return false;
    m_navigationStarted = false;
    return true;
}

void PageLoader::onLoadingChanged(const QWebEngineLoadingInfo &info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
        return;
    // The generation is part of the URL, so the end of generation 4 is ignored once generation 5
    // is published.
    if (info.url().adjusted(QUrl::RemoveFragment) != pageUrl() || m_reported)
        return;
    m_reported = true;
    // A navigation of the page's own refused while the page still loads ends the load as stopped,
    // and no success follows: the page is there, so that is its end.
    const bool ok = info.status() != QWebEngineLoadingInfo::LoadFailedStatus;
    // Success opens the page to article replacement; failure drops the record, so the next call
    // loads a full page.
    if (m_shown) {
        if (ok)
            m_shown->loaded = true;
        else
            m_shown.reset();
    }
    // Nothing leads back: older generations are not served, and their entries would only hold
    // multi-megabyte pages.
    if (ok)
        m_page->history()->clear();
    emit pageLoadFinished(ok);
}

} // namespace Platform
