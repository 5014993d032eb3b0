#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

// The off-screen page a PDF render drives: one load, script evaluation, stop, and the capture of
// vertical slices of the laid-out page. PDFRenderSession holds the render's logic over this
// interface, so timeouts, races and cancellation are tested against a fake in milliseconds;
// WebEnginePdfPage is the Qt WebEngine adapter.
class IPdfWebPage : public QObject {
    Q_OBJECT

public:
    using EvaluationCallback = std::function<void(const QVariant &)>;

    ~IPdfWebPage() override;

    // Starts the page's one load. Its ends arrive as loadFinished or renderProcessTerminated,
    // possibly more than once; the session counts only the first.
    virtual void load(const QString &html, const std::optional<QUrl> &baseURL) = 0;
    virtual void stop() = 0;
    // Evaluates the script in the page's main world. The callback receives the script's value;
    // an invalid QVariant means no value (a throwing script gives no value as well). It may never
    // be called when the renderer dies.
    virtual void evaluate(const QString &script, EvaluationCallback done) = 0;
    // The slice [top, bottom) of the laid-out page, in CSS pixels, captureWidth CSS pixels wide,
    // as one-page PDF data whose media box is the slice; contentHeight is the page's measured
    // height. Throws PDFExportError.
    virtual QCoro::Task<QByteArray> captureSlice(double top, double bottom, double captureWidth,
                                                 double contentHeight) = 0;

signals:
    void loadFinished(bool ok);
    void renderProcessTerminated();

protected:
    explicit IPdfWebPage(QObject *parent = nullptr);
};
