#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class FittingPDFView;
class QPdfDocument;
class QWidget;

// Keeps a FittingPDFView in line with the preview's document, page, zoom and fit revision, and
// reports back the page and scale that change inside the view. Every report is written on a later
// turn of the event loop, never from inside the view's signal, and only while this object lives.
class PDFDocumentView : public QObject {
    Q_OBJECT

public:
    using PageWrite = std::function<void(qint64)>;
    using ZoomWrite = std::function<void(double)>;

    // Makes the page view as a child of parentWidget and observes it.
    PDFDocumentView(PageWrite writePage, ZoomWrite writeZoom, QWidget *parentWidget, QObject *parent = nullptr);
    ~PDFDocumentView() override;

    FittingPDFView *view() const { return m_view; }

    // Brings the view in line with the preview's values: a new document object marks the page
    // fitted (the fit follows at the next layout); the page goes where asked when the document has
    // it; a raised fit revision fits again; otherwise a zoom more than 0.01 from the view's scale,
    // and new since the last update, is applied and leaves the fitted state.
    void update(QPdfDocument *document, qint64 page, double zoom, qint64 fitRevision);

    qint64 fitRevision() const { return m_fitRevision; }
    double lastZoom() const { return m_lastZoom; }

private:
    void pageChangedInView();
    void scaleChangedInView();

    PageWrite m_writePage;
    ZoomWrite m_writeZoom;
    QPointer<FittingPDFView> m_view;
    // The preview's values as of the last update.
    qint64 m_page = 0;
    double m_zoom = 1.0;
    qint64 m_fitRevision = 0;
    double m_lastZoom = 1.0;
};
