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
class PageRenderService {
public:
    PageRenderService() = delete;

    // The built-in page theme wrapped around the provider's customization.
    enum class Typography { none, reader, pdf };
    // What a provider's failure means: the live preview renders plain; exports and the PDF
    // preview report it.
    enum class ProviderFailure { renderWithout, fail };

    struct Request {
        QString markdown;
        RenderContext context;
        Typography typography = Typography::none;
        ProviderFailure providerFailure = ProviderFailure::fail;
        // The file local images are inlined against; none inlines nothing.
        std::optional<QUrl> imageSource;
        CancellationToken token;
    };

    static QCoro::Task<QString> render(Request request);

    // Renders now on a pool thread (the off-main-thread step of render()).
    static int rendersRunning();
};
