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
#include <memory>
#include <utility>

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
    // The callback holds its own share of the value, so storing the result does not depend on this
    // awaiter. The starter may call back at once, as the page-gone branches below do; the queued
    // call then still resumes only after suspension is complete.
    void await_suspend(std::coroutine_handle<> handle) {
        auto value = m_value;
        m_start([handle, value](const T &result) {
            *value = result;
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); },
                                      Qt::QueuedConnection);
        });
    }
    // Moves the result out, so an awaiter serves a single co_await.
    T await_resume() { return std::move(*m_value); }

private:
    Starter m_start;
    std::shared_ptr<T> m_value;
};

} // namespace

PdfOffscreenView::PdfOffscreenView(QSize viewSize, QObject *parent)
    : QObject(parent), m_engine(std::make_shared<Engine>()) {
    m_engine->profile = std::make_unique<QWebEngineProfile>();
    // A profile without a storage name is off the record: nothing of the render reaches disk.
    PageProfile::keepInMemory(profile());
    m_engine->page = std::make_unique<PdfRenderPage>(profile());
    QWebEngineSettings *settings = page()->settings();
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
    page()->setZoomFactor(1.0);

    m_engine->view = std::make_unique<QWebEngineView>();
    view()->setAttribute(Qt::WA_DontShowOnScreen);
    view()->setPage(page());
    view()->resize(viewSize);

    connect(page()->loader(), &PageLoader::pageLoadFinished, this, &PdfOffscreenView::loadFinished);
    connect(page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int) { emit renderProcessTerminated(); });
}

PdfOffscreenView::~PdfOffscreenView() {
    // The page no longer reports to this object, whether it goes now or after a print.
    if (page()) {
        page()->disconnect(this);
        page()->loader()->disconnect(this);
    }
    m_engine.reset();
}

PdfOffscreenView::Engine::~Engine() {
    view.reset();
    page.reset();
    profile.reset();
}

int PdfOffscreenView::viewWidth() const { return view()->width(); }

QUrl PdfOffscreenView::loadPage(const QString &html, const std::optional<QString> &folder) {
    return page()->loader()->load(html, folder);
}

void PdfOffscreenView::stop() { page()->triggerAction(QWebEnginePage::Stop); }

QCoro::Task<QVariant> PdfOffscreenView::evaluate(const QString &script) {
    QPointer<PdfRenderPage> page = this->page();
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
    QPointer<PdfRenderPage> page = this->page();
    // The print holds the engine until it returns, then lets it go on a later turn, never inside
    // the engine's callback. Every copy of the callback shares the one hold.
    auto hold = std::make_shared<std::shared_ptr<Engine>>(m_engine);
    EngineCallback<QByteArray> callback([page, layout, ranges, hold](std::function<void(const QByteArray &)> done) {
        if (!page) {
            done(QByteArray());
            return;
        }
        page->printToPdf(
            [done, hold](const QByteArray &pdf) {
                done(pdf);
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [engine = std::exchange(*hold, {})] { Q_UNUSED(engine); },
                    Qt::QueuedConnection);
            },
            layout, ranges);
    });
    QByteArray result = co_await callback;
    co_return result;
}

} // namespace Platform
