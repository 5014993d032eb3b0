#pragma once

#include "PDFExportPreset.h"
#include "foundation/CancellationToken.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QPdfDocument;

namespace Platform {
class UserDefaults;
}

// The state of one PDF preview and its render runs, apart from any widget: the preset being
// previewed, the last render's result or failure (each kept with the request that made it, so a
// result of an earlier request is never shown), the page and zoom asked of the page view, the
// stored default preset and the outcome of the last save. Main thread only; emits changed() after
// every change of state.
class CorvanePDFPreviewModel : public QObject {
    Q_OBJECT

public:
    // Produces the PDF bytes of the document for one preset on the main thread, or throws a
    // CorvaneError whose description the preview shows verbatim. The token is cancelled when the
    // run is superseded or the preview closes. The closure is copied for each call and the copy
    // outlives the call, so a lambda coroutine may use its captures across suspensions.
    using Render = std::function<QCoro::Task<QByteArray>(PDFExportPreset, CancellationToken)>;

    // The identity of a render run.
    struct RenderRequest {
        PDFExportPreset preset;
        qint64 revision = 0;
        friend bool operator==(const RenderRequest &, const RenderRequest &) = default;
    };
    struct RenderedPDF {
        RenderRequest request;
        QByteArray data; // the bytes exactly as the closure returned them
        std::shared_ptr<QPdfDocument> document;
    };
    struct FailedRender {
        RenderRequest request;
        QString message;
    };
    enum class Content { loading, failed, showing };

    static inline const QString storedPresetKey = QStringLiteral("PDFExportDefaultPreset");

    CorvanePDFPreviewModel(QString title, Render render, Platform::UserDefaults &defaults,
                           QObject *parent = nullptr);
    // Cancels the running render.
    ~CorvanePDFPreviewModel() override;

    // Starts the first render run; later calls do nothing.
    void start();

    const QString &title() const { return m_title; }
    PDFExportPreset preset() const { return m_preset; }
    bool initializedPreset() const { return m_initializedPreset; }
    qint64 revision() const { return m_revision; }
    qint64 page() const { return m_page; }
    double zoom() const { return m_zoom; }
    qint64 fitRevision() const { return m_fitRevision; }
    const std::optional<RenderedPDF> &rendered() const { return m_rendered; }
    const std::optional<FailedRender> &failed() const { return m_failed; }
    const std::optional<QUrl> &savedURL() const { return m_savedURL; }
    const std::optional<QString> &saveError() const { return m_saveError; }

    RenderRequest currentRequest() const { return {m_preset, m_revision}; }
    // The rendered document when it belongs to the current request.
    QPdfDocument *currentDocument() const;
    std::optional<QString> currentFailureMessage() const;
    Content content() const;
    // Pages of the current document; 0 without one.
    int pageCount() const;

    // The stored default, read afresh: empty Data when the key is absent.
    QByteArray storedPreset() const;
    // A4 with standard margins when the stored data is empty or does not decode.
    PDFExportPreset storedDefaultPreset() const;
    // Encodes the preset being previewed and stores it as the default.
    void storeDefaultPreset();

    QString suggestedFileName() const { return suggestedFileName(m_title); }
    // The title without its extension by the platform's rule for file names ("Document" when
    // nothing is left), then ".pdf".
    static QString suggestedFileName(const QString &title);

    // A changed preset clears the saved state and starts a new run at once.
    void setPreset(PDFExportPreset preset);
    void setPaper(PDFExportPreset::Paper paper);
    void setMargins(PDFExportPreset::Margins margins);
    // Renders the same preset again.
    void retry();

    void setPage(qint64 page);
    void setZoom(double zoom);
    void previousPage();
    void nextPage();
    void zoomOut();
    void zoomIn();
    void fitPage();
    bool canGoToPreviousPage() const;
    bool canGoToNextPage() const;

    // The render the Save PDF action takes: the current request's render, else none.
    std::optional<RenderedPDF> renderForSave() const;
    // Writes the taken render's bytes to the file atomically. Success records the file as saved
    // while the taken render is still current; failure keeps every file and state as it was and
    // sets saveError.
    void writeSavedPDF(const RenderedPDF &taken, const QString &filePath);
    void dismissSaveError();

signals:
    void changed();

private:
    void requestChanged();
    QCoro::Task<void> run(RenderRequest request, CancellationToken token);
    void changePreset(PDFExportPreset preset);

    QString m_title;
    Render m_render;
    Platform::UserDefaults &m_defaults;
    bool m_started = false;
    CancellationToken m_token;

    PDFExportPreset m_preset{PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard};
    bool m_initializedPreset = false;
    qint64 m_revision = 0;
    std::optional<RenderedPDF> m_rendered;
    std::optional<FailedRender> m_failed;
    qint64 m_page = 0;
    double m_zoom = 1.0;
    qint64 m_fitRevision = 0;
    std::optional<QUrl> m_savedURL;
    std::optional<QString> m_saveError;
};
