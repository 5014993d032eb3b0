/*
 * Produces a complete page from one Request, awaited in render() or at once in renderNow(), with
 * renderPage doing the final step for both. render() first awaits the registered provider if the
 * request wants one, then hands the text to renderOnPool and awaits its future. The pool task owns
 * the values it works on, so nothing in it refers back to the coroutine.
 */
#include "PageRenderService.h"

#include "CorvaneTypography.h"
#include "MarkdownRenderer.h"
#include "NubrellExtensionRegistry.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

// Atomic because pool threads change it while another thread may read it; renders made by
// renderNow() are not counted.
std::atomic<int> g_running{0};

RenderCustomization withTypography(PageRenderService::Typography typography, const RenderCustomization &given) {
    switch (typography) {
    case PageRenderService::Typography::reader:
        return CorvaneTypography::readerCustomization(given);
    case PageRenderService::Typography::pdf:
        return CorvaneTypography::pdfCustomization(given);
    case PageRenderService::Typography::none:
        break;
    }
    return given;
}

QString renderPage(const QString &markdown, const QString &title, PageRenderService::Typography typography,
                   const RenderCustomization &customization, const std::optional<QUrl> &imageSource) {
    return MarkdownRenderer::render(markdown, title, withTypography(typography, customization), imageSource);
}

QFuture<QString> renderOnPool(QString markdown, QString title, PageRenderService::Typography typography,
                              RenderCustomization customization, std::optional<QUrl> imageSource,
                              CancellationToken token) {
    // QPromise can be moved but not copied; the shared pointer makes the task copyable and keeps
    // the promise alive until finish() has run.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, markdown = std::move(markdown), title = std::move(title), typography,
                                          customization = std::move(customization),
                                          imageSource = std::move(imageSource), token] {
        // Cancelled while it waited for a thread: the work is not worth starting.
        if (!token.isCancelled()) {
            ++g_running;
            promise->addResult(renderPage(markdown, title, typography, customization, imageSource));
            --g_running;
        } else {
            // The waiting co_await needs a result to take. render() checks the token straight
            // afterwards, so this empty text is not handed out as a page.
            promise->addResult(QString());
        }
        promise->finish();
    });
    return future;
}

} // namespace

int PageRenderService::rendersRunning() { return g_running.load(); }

QCoro::Task<QString> PageRenderService::render(Request request) {
    request.token.checkCancelled();
    RenderCustomization customization = RenderCustomization::none();
    // Kept for the wait: the registry may replace its providers meanwhile.
    std::shared_ptr<RenderCustomizationProviding> provider;
    // front() on an empty list is undefined, hence the test; with no provider registered the
    // customization stays none.
    if (request.provider == Provider::firstRegistered && !NubrellExtensionRegistry::customizationProviders().empty())
        provider = NubrellExtensionRegistry::customizationProviders().front();
    if (provider) {
        if (request.providerFailure == ProviderFailure::fail) {
            auto asked = provider->customization(request.context);
            customization = co_await std::move(asked);
        } else {
            try {
                auto asked = provider->customization(request.context);
                customization = co_await std::move(asked);
            } catch (...) {
                // A failing provider (a missing theme style sheet among others) leaves the page plain.
                customization = RenderCustomization::none();
            }
        }
        // Stands outside the try block: the catch-all above also swallows a cancellation thrown by
        // the provider, and this check then ends the render instead of going on to a plain page.
        request.token.checkCancelled();
    }
    // Named before it is awaited: g++ 12 destroys temporaries of a co_await operand twice.
    QFuture<QString> rendering = renderOnPool(std::move(request.markdown), request.context.title(), request.typography,
                                              std::move(customization), std::move(request.imageSource), request.token);
    QString page = co_await rendering;
    request.token.checkCancelled();
    co_return page;
}

QString PageRenderService::renderNow(const Request &request) {
    // Refused even when no provider is registered: Request defaults to firstRegistered, so the
    // caller has to set Provider::none.
    if (request.provider != Provider::none)
        throw std::logic_error("PageRenderService::renderNow cannot wait for a customization provider");
    request.token.checkCancelled();
    return renderPage(request.markdown, request.context.title(), request.typography, RenderCustomization::none(),
                      request.imageSource);
}
