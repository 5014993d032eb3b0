/*
 * Turns a preset into an open PDF through cancellable coroutine runs. start(), a new preset and
 * retry() all lead to requestChanged(), which cancels the previous run's token and calls run()
 * with the current request. Since results carry their request, a new preset or revision hides the
 * old result at once, before run() erases it. run() checks again after its suspension that the
 * model exists and the request still holds, then stores either a document or a failure and emits
 * changed().
 */
#include "CorvanePDFPreview/CorvanePDFPreviewModel.h"

#include "CorvanePDFPreview/PDFPreviewError.h"
#include "DecodingError.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/CorvaneError.h"
#include "foundation/PathNames.h"
#include "foundation/UserDefaults.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPointer>

#include <algorithm>
#include <exception>

namespace {

// Equals the initial value of m_preset, so with nothing stored the first run goes on to render
// without a preset change.
const PDFExportPreset kInitialPreset(PDFExportPreset::Paper::a4, PDFExportPreset::Margins::standard);

// QtPdf reads the bytes lazily, so the buffer lives as the document's child.
std::shared_ptr<QPdfDocument> openDocument(const QByteArray &data) {
    auto document = std::make_shared<QPdfDocument>();
    auto *buffer = new QBuffer(document.get());
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    document->load(buffer);
    // The buffer holds all the bytes, so loading has finished by this point. A document without
    // pages is refused too, which lets the paging code count on at least one page.
    if (document->status() != QPdfDocument::Status::Ready || document->pageCount() <= 0)
        return nullptr;
    return document;
}

// Rethrows the stored exception to get its type back. The pointer must not be null. Anything not
// derived from std::exception gets the general text.
QString describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return CorvaneError::descriptionOf(e);
    } catch (...) {
        return QStringLiteral("The operation couldn’t be completed.");
    }
}

} // namespace

CorvanePDFPreviewModel::CorvanePDFPreviewModel(QString title, Render render, Platform::UserDefaults &defaults,
                                               QObject *parent)
    : QObject(parent), m_title(std::move(title)), m_render(std::move(render)), m_defaults(defaults) {}

CorvanePDFPreviewModel::~CorvanePDFPreviewModel() { m_token.cancel(); }

void CorvanePDFPreviewModel::start() {
    if (m_started)
        return;
    m_started = true;
    requestChanged();
}

// The pointer is owned by m_rendered and stays valid only until the next run clears it, so callers
// should ask again after each changed().
QPdfDocument *CorvanePDFPreviewModel::currentDocument() const {
    if (m_rendered && m_rendered->request == currentRequest())
        return m_rendered->document.get();
    return nullptr;
}

std::optional<QString> CorvanePDFPreviewModel::currentFailureMessage() const {
    if (m_failed && m_failed->request == currentRequest())
        return m_failed->message;
    return std::nullopt;
}

CorvanePDFPreviewModel::Content CorvanePDFPreviewModel::content() const {
    if (currentDocument())
        return Content::showing;
    if (currentFailureMessage())
        return Content::failed;
    return Content::loading;
}

int CorvanePDFPreviewModel::pageCount() const {
    QPdfDocument *document = currentDocument();
    return document ? document->pageCount() : 0;
}

QByteArray CorvanePDFPreviewModel::storedPreset() const {
    return m_defaults.dataForKey(storedPresetKey).value_or(QByteArray());
}

PDFExportPreset CorvanePDFPreviewModel::storedDefaultPreset() const {
    try {
        return PDFExportPreset::decode(storedPreset());
    } catch (const DecodingError &) {
        return kInitialPreset;
    }
}

void CorvanePDFPreviewModel::storeDefaultPreset() {
    m_defaults.setValue(storedPresetKey, m_preset.encode());
    emit changed();
}

QString CorvanePDFPreviewModel::suggestedFileName(const QString &title) {
    QString name = Platform::deletingPathExtension(title);
    if (name.isEmpty())
        name = QStringLiteral("Document");
    return name + QStringLiteral(".pdf");
}

void CorvanePDFPreviewModel::setPreset(PDFExportPreset preset) {
    if (preset == m_preset)
        return;
    changePreset(preset);
}

void CorvanePDFPreviewModel::setPaper(PDFExportPreset::Paper paper) { setPreset(PDFExportPreset(paper, m_preset.margins)); }

void CorvanePDFPreviewModel::setMargins(PDFExportPreset::Margins margins) {
    setPreset(PDFExportPreset(m_preset.paper, margins));
}

void CorvanePDFPreviewModel::changePreset(PDFExportPreset preset) {
    // The order matters. The new preset already makes the old document not current, and changed()
    // lets the widgets drop their document area while that document is still alive. The run
    // started afterwards then releases it.
    m_preset = preset;
    m_savedURL.reset();
    emit changed();
    requestChanged();
}

void CorvanePDFPreviewModel::retry() {
    // The preset stays the same, so the raised revision is what makes the request differ from the
    // failed one and turns the content back to loading.
    ++m_revision;
    emit changed();
    requestChanged();
}

// Takes the page as given, without a range check. An unchanged page emits nothing, so a view that
// reports back the page it was just handed causes no further refresh.
void CorvanePDFPreviewModel::setPage(qint64 page) {
    if (page == m_page)
        return;
    m_page = page;
    emit changed();
}

void CorvanePDFPreviewModel::setZoom(double zoom) {
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    emit changed();
}

void CorvanePDFPreviewModel::previousPage() { setPage(std::max<qint64>(m_page - 1, 0)); }

void CorvanePDFPreviewModel::nextPage() {
    // Without this check a missing document would give pageCount() - 1 = -1 as the page.
    if (canGoToNextPage())
        setPage(std::min<qint64>(m_page + 1, pageCount() - 1));
}

// Steps by a factor of 1.2 and stops at the limits: 0.29 / 1.2 is about 0.242 and becomes 0.25,
// while 3.5 * 1.2 = 4.2 becomes 4.0 in zoomIn().
void CorvanePDFPreviewModel::zoomOut() { setZoom(std::max(m_zoom / 1.2, 0.25)); }

void CorvanePDFPreviewModel::zoomIn() { setZoom(std::min(m_zoom * 1.2, 4.0)); }

void CorvanePDFPreviewModel::fitPage() {
    // A counter and not a flag, so each press gives a new value even when page and zoom are
    // unchanged.
    ++m_fitRevision;
    emit changed();
}

bool CorvanePDFPreviewModel::canGoToPreviousPage() const { return m_page >= 1; }

bool CorvanePDFPreviewModel::canGoToNextPage() const { return pageCount() > 0 && m_page < pageCount() - 1; }

std::optional<CorvanePDFPreviewModel::RenderedPDF> CorvanePDFPreviewModel::renderForSave() const {
    if (m_rendered && m_rendered->request == currentRequest())
        return m_rendered;
    return std::nullopt;
}

void CorvanePDFPreviewModel::writeSavedPDF(const RenderedPDF &taken, const QString &filePath) {
    try {
        Platform::AtomicFileWriter::write(filePath, taken.data, Platform::AtomicFileWriter::Links::replaced);
    } catch (const CorvaneError &e) {
        m_saveError = e.errorDescription();
        emit changed();
        return;
    }
    if (taken.request == currentRequest()) {
        m_savedURL = QUrl::fromLocalFile(filePath);
        emit changed();
    }
}

void CorvanePDFPreviewModel::dismissSaveError() {
    if (!m_saveError)
        return;
    m_saveError.reset();
    emit changed();
}

void CorvanePDFPreviewModel::requestChanged() {
    if (!m_started)
        return;
    m_token.cancel();
    // A fresh token is needed because the old one stays cancelled and would stop the new run at
    // its first check.
    m_token = CancellationToken();
    run(currentRequest(), m_token);
}

// Takes its arguments by value because the coroutine goes on after requestChanged() has returned.
QCoro::Task<void> CorvanePDFPreviewModel::run(RenderRequest request, CancellationToken token) {
    if (!m_initializedPreset) {
        // Set before changePreset(), which starts a nested run that must skip this block. A preset
        // chosen before start() gives way here to the stored one.
        m_initializedPreset = true;
        const PDFExportPreset stored = storedDefaultPreset();
        if (!(stored == m_preset)) {
            // The changed request starts the run that renders.
            changePreset(stored);
            co_return;
        }
    }
    if (!(request == currentRequest()) || token.isCancelled())
        co_return;
    m_rendered.reset();
    m_failed.reset();
    emit changed();

    const QPointer<CorvanePDFPreviewModel> self(this);
    // The local copy lives in the coroutine's frame, so the closure survives even if the model is
    // deleted during the wait.
    const Render render = m_render;
    QByteArray data;
    std::exception_ptr error;
    try {
        QCoro::Task<QByteArray> rendering = render(request.preset, token);
        data = co_await std::move(rendering);
    } catch (...) {
        error = std::current_exception();
    }
    // self is tested first, since the other checks matter only while the model lives and
    // currentRequest() reads its members.
    if (!self || token.isCancelled() || !(request == currentRequest()))
        co_return;

    std::shared_ptr<QPdfDocument> document;
    if (!error) {
        document = openDocument(data);
        if (!document)
            error = std::make_exception_ptr(PDFPreviewError::invalidDocument());
    }
    if (error) {
        m_failed = FailedRender{request, describe(error)};
        emit changed();
        co_return;
    }
    // Set before the document is published, so listeners never see a new document with the page or
    // zoom of the one before.
    m_page = 0;
    m_zoom = 1.0;
    ++m_fitRevision;
    m_rendered = RenderedPDF{request, data, std::move(document)};
    emit changed();
}
