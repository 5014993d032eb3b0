#pragma once

#include "RenderContext.h"
#include "foundation/CancellationToken.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

// The one road from Markdown text to a complete page, for every page the program shows, copies or
// exports: the first registered customization provider (or none), the purpose's typography, and
// the render itself on a pool thread, so a large document never stalls the window. The token is
// checked after the provider and after the render; a cancelled render ends in CancellationError.
// Callers that read the page at once (Copy HTML, the quick previewer) ask no provider and take the
// synchronous form of the same road.
class PageRenderService {
public:
    PageRenderService() = delete;

    // The built-in page theme wrapped around the provider's customization.
    enum class Typography { none, reader, pdf };
    // What a provider's failure means: the live preview renders plain; exports and the PDF
    // preview report it.
    enum class ProviderFailure { renderWithout, fail };
    // Whose customization the page carries: the first registered provider's (none registered:
    // none), or none without asking, as Copy HTML and the quick previewer render.
    enum class Provider { firstRegistered, none };

    struct Request {
        QString markdown;
        RenderContext context;
        Typography typography = Typography::none;
        ProviderFailure providerFailure = ProviderFailure::fail;
        // The file local images are inlined against; none inlines nothing.
        std::optional<QUrl> imageSource = std::nullopt;
        CancellationToken token = CancellationToken();
        Provider provider = Provider::firstRegistered;
    };

    static QCoro::Task<QString> render(Request request);
    // The same road on the calling thread, for a request that asks no provider (a provider's
    // answer has to be awaited): any other request is a programming error (std::logic_error).
    static QString renderNow(const Request &request);

    // Renders now on a pool thread (the off-main-thread step of render()).
    static int rendersRunning();
};
