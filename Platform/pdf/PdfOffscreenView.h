#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPageLayout>
#include <QPageRanges>
#include <QSize>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>

class QWebEngineProfile;
class QWebEngineView;

namespace Platform {

class PdfRenderPage;

// The off-screen page of one PDF render: its own off-the-record profile, a PdfRenderPage that
// accepts only its first navigation, and a view of the paper's size in CSS pixels (595×842 for A4,
// 612×792 for Letter) that is never shown. A page without a view lays out at width 0, and
// shown scroll bars would take 15 px of the layout width, so they are off.
//
// Destruction runs view → page → profile, the order the engine requires; while a print runs
// they stay until it has returned (the engine crashes when they go during a print).
class PdfOffscreenView : public QObject {
    Q_OBJECT
public:
    explicit PdfOffscreenView(QSize viewSize, QObject *parent = nullptr);
    ~PdfOffscreenView() override;

    // The render's own profile: install the page scheme handler here before loading.
    QWebEngineProfile *profile() const { return m_engine->profile.get(); }
    PdfRenderPage *page() const { return m_engine->page.get(); }
    QWebEngineView *view() const { return m_engine->view.get(); }
    // The layout width in CSS pixels (the view's integer width).
    int viewWidth() const;

    // Publishes the page through the "corvane-page" scheme (relative resources resolve in
    // `folder`, the document's absolute folder path, or nowhere) and starts the one navigation
    // the page accepts; loadFinished reports its end. PDF pages are always light.
    QUrl loadPage(const QString &html, const std::optional<QString> &folder);
    void stop();

    // Evaluates a script in the page's main world. An invalid QVariant means "no value" (the
    // script threw, returned undefined, or the page went away). The result arrives on a later
    // turn of the event loop, never inside the engine's callback.
    QCoro::Task<QVariant> evaluate(const QString &script);
    // Prints the current layout to PDF; empty bytes when the engine failed.
    QCoro::Task<QByteArray> printToPdf(const QPageLayout &layout, const QPageRanges &ranges = {});

signals:
    // The document's load ended (refused later navigations are not reported).
    void loadFinished(bool ok);
    void renderProcessTerminated();

private:
    // Shared with the prints in flight, which let it go once they have returned.
    struct Engine {
        std::unique_ptr<QWebEngineProfile> profile;
        std::unique_ptr<PdfRenderPage> page;
        std::unique_ptr<QWebEngineView> view;
        ~Engine();
    };
    std::shared_ptr<Engine> m_engine;
};

} // namespace Platform
