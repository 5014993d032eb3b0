#include "pdf/PdfOffscreenView.h"

#include "pdf/PdfRenderPage.h"
#include "web/PageLoader.h"
#include "web/PageProfile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <coroutine>
#include <functional>

namespace Platform {

namespace {

// Suspends until the engine calls back, then resumes on a later turn of the event loop, so the
// awaiting code never runs inside the engine's callback (or inside a page's destruction).
template <typename T>
class EngineCallback {
public:
    using Starter = std::function<void(std::function<void(const T &)>)>;
    explicit EngineCallback(Starter start) : m_start(std::move(start)), m_value(std::make_shared<T>()) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        auto value = m_value;
        m_start([handle, value](const T &result) {
            *value = result;
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); },
                                      Qt::QueuedConnection);
        });
    }
    T await_resume() { return std::move(*m_value); }

private:
    Starter m_start;
    std::shared_ptr<T> m_value;
};

} // namespace

PdfOffscreenView::PdfOffscreenView(QSize viewSize, QObject *parent)
    : QObject(parent), m_profile(std::make_unique<QWebEngineProfile>()) {
    // A profile without a storage name is off the record: nothing of the render reaches disk.
    PageProfile::keepInMemory(m_profile.get());
    m_page = std::make_unique<PdfRenderPage>(m_profile.get());
    QWebEngineSettings *settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
    m_page->setZoomFactor(1.0);

    m_view = std::make_unique<QWebEngineView>();
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->setPage(m_page.get());
    m_view->resize(viewSize);

    connect(m_page->loader(), &PageLoader::pageLoadFinished, this, &PdfOffscreenView::loadFinished);
    connect(m_page.get(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int) { emit renderProcessTerminated(); });
}

PdfOffscreenView::~PdfOffscreenView() {
    m_view.reset();
    m_page.reset();
    m_profile.reset();
}

int PdfOffscreenView::viewWidth() const { return m_view->width(); }

QUrl PdfOffscreenView::loadPage(const QString &html, const std::optional<QString> &folder) {
    return m_page->loader()->load(html, folder);
}

void PdfOffscreenView::stop() { m_page->triggerAction(QWebEnginePage::Stop); }

QCoro::Task<QVariant> PdfOffscreenView::evaluate(const QString &script) {
    QPointer<PdfRenderPage> page = m_page.get();
    // Named awaiters: g++ 12 mishandles temporaries inside co_await expressions.
    EngineCallback<QVariant> callback([page, script](std::function<void(const QVariant &)> done) {
        if (!page) {
            done(QVariant());
            return;
        }
        page->runJavaScript(script, QWebEngineScript::MainWorld, done);
    });
    QVariant result = co_await callback;
    co_return result;
}

QCoro::Task<QByteArray> PdfOffscreenView::printToPdf(const QPageLayout &layout, const QPageRanges &ranges) {
    QPointer<PdfRenderPage> page = m_page.get();
    EngineCallback<QByteArray> callback([page, layout, ranges](std::function<void(const QByteArray &)> done) {
        if (!page) {
            done(QByteArray());
            return;
        }
        page->printToPdf(done, layout, ranges);
    });
    QByteArray result = co_await callback;
    co_return result;
}

} // namespace Platform
