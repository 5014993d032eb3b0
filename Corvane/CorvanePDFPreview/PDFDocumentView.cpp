/*
 * Carries values both ways between the preview and the page view. update() stores the pushed page
 * and zoom before touching the view, so a signal that reports the same page, or a scale within
 * 0.01 of that zoom, is dropped, while other changes are queued as writes.
 */
#include "CorvanePDFPreview/PDFDocumentView.h"

#include "CorvanePDFPreview/FittingPDFView.h"

#include <QPdfDocument>
#include <QTimer>

#include <cmath>

PDFDocumentView::PDFDocumentView(PageWrite writePage, ZoomWrite writeZoom, QWidget *parentWidget, QObject *parent)
    : QObject(parent), m_writePage(std::move(writePage)), m_writeZoom(std::move(writeZoom)),
      m_view(new FittingPDFView(parentWidget)) {
    connect(m_view, &FittingPDFView::pageChanged, this, &PDFDocumentView::pageChangedInView);
    connect(m_view, &FittingPDFView::scaleChanged, this, &PDFDocumentView::scaleChangedInView);
}

PDFDocumentView::~PDFDocumentView() {
    // The view belongs to its parent widget and may already be gone, in which case the QPointer is
    // null.
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
}

void PDFDocumentView::update(QPdfDocument *document, qint64 page, double zoom, qint64 fitRevision) {
    m_page = page;
    m_zoom = zoom;
    if (!m_view)
        return;
    if (!m_view->document() || m_view->document() != document) {
        m_view->setDocument(document);
        m_view->setFitsPage(true);
    }
    if (document && page >= 0 && page < document->pageCount() && m_view->currentPage() != page)
        m_view->goToPage(int(page));
    if (fitRevision != m_fitRevision) {
        m_fitRevision = fitRevision;
        m_view->setFitsPage(true);
        m_view->fitPage();
    } else if (std::abs(m_view->scaleFactor() - zoom) > 0.01 && m_lastZoom != zoom) {
        m_view->setFitsPage(false);
        m_view->setScaleFactor(zoom);
    }
    // Overwrites what scaleChangedInView() stored during a fit. If zoom 1.0 is pushed and the fit
    // gives 0.6, 1.0 is kept here, so pushing 1.0 again is not new and the fitted 0.6 stays.
    m_lastZoom = zoom;
}

void PDFDocumentView::pageChangedInView() {
    if (!m_view || m_view->currentPage() < 0)
        return;
    const qint64 index = m_view->currentPage();
    if (index == m_page)
        return;
    QTimer::singleShot(0, this, [this, index] { m_writePage(index); });
}

void PDFDocumentView::scaleChangedInView() {
    if (!m_view)
        return;
    const double scale = m_view->scaleFactor();
    if (std::abs(m_zoom - scale) <= 0.01)
        return;
    m_lastZoom = scale;
    QTimer::singleShot(0, this, [this, scale] { m_writeZoom(scale); });
}
