#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPdfDocument>
#include <QPointer>

class QPainter;


// One page of a PDF document at a time, centred on the PDF canvas, drawn from QtPdf's renders
// over a white page. While fitsPage is true every layout fits the page into the widget, leaving
// 48 px of width and 100 px of height free around it; once a zoom is set from outside, layout
// leaves the scale alone. Page keys, the wheel past either end and Ctrl+wheel move through pages
// and zoom as a PDF viewer does. pageChanged() and scaleChanged() are emitted at once.
class FittingPDFView : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr double minimumScale = 0.01;
    static constexpr double maximumScale = 10.0;

    explicit FittingPDFView(QWidget *parent = nullptr);

    // Shows the document's first page; the scale stays. The document is not owned; one that is
    // deleted while shown leaves the view empty.
    void setDocument(QPdfDocument *document);
    QPdfDocument *document() const { return m_document; }
    // -1 without a page.
    int currentPage() const;
    // Ignores an index the document has no page for.
    void goToPage(int index);

    double scaleFactor() const { return m_scale; }
    // Clamped to the limits above.
    void setScaleFactor(double scale);

    bool fitsPage() const { return m_fitsPage; }
    void setFitsPage(bool fits) { m_fitsPage = fits; }
    // Fits the current page (else the first) into the widget's own size, unless the widget is
    // 100 px wide, 125 px tall or less; a scale within 0.005 of the fitted one stays.
    void fitPage();

    // Where the page is drawn, in viewport coordinates; empty without a page.
    QRectF pageRect() const;
    // Full-page renders made so far (the visible part alone is rendered at very high zoom).
    int renderCount() const { return m_renderCount; }

signals:
    void pageChanged();
    void scaleChanged();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void paintPage(QPainter &painter, const QRect &exposed);
    void layoutPass();
    void requestLayout();
    void updateScrollBars();
    QSizeF scaledPageSize() const;
    QImage pageImage(const QRectF &target, const QRect &exposed);

    QPointer<QPdfDocument> m_document;
    int m_page = -1;
    double m_scale = 1.0;
    bool m_fitsPage = true;

    QImage m_cache;
    int m_cachePage = -1;
    QSize m_cacheSize;
    int m_renderCount = 0;
};
