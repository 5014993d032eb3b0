#pragma once

#include <QWidget>

#include <functional>

class FittingPDFView;
class PDFDocumentView;
class PDFExportDetailsPanel;
class TextButton;
class PDFOutlineButton;
class PDFPagesRailModel;
class PDFRoleLabel;
class QListView;
class QPdfDocument;

// What the preview shows once a render has succeeded: the pages rail, a rule, and the canvas with
// the page view and, when the area is at least 1180 px wide, the export details over the page
// view's right-hand side; when narrower, the saved-file button in the canvas's top trailing corner
// once the PDF has been saved.
class PDFDocumentArea : public QWidget {
    Q_OBJECT

public:
    static constexpr int wideWidth = 1180;

    PDFDocumentArea(std::function<void(qint64)> writePage, std::function<void(double)> writeZoom,
                    QWidget *parent = nullptr);
    ~PDFDocumentArea() override;

    // The preview's values, pushed after every change of its state.
    void update(QPdfDocument *document, qint64 page, double zoom, qint64 fitRevision);
    void setDetails(const QString &fileName, const QString &paper, const QString &pageCountText, bool saved);

    bool isWide() const { return m_wide; }
    FittingPDFView *pageView() const;
    PDFDocumentView *documentView() const { return m_documentView; }
    QListView *rail() const { return m_rail; }
    PDFPagesRailModel *railModel() const { return m_railModel; }
    PDFExportDetailsPanel *details() const { return m_details; }
    PDFOutlineButton *savedFileButton() const { return m_savedFile; }
    TextButton *revealButton() const { return m_reveal; }

signals:
    void pageChosen(int page);
    void revealRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutCanvas();

    QWidget *m_canvas;
    PDFDocumentView *m_documentView;
    PDFPagesRailModel *m_railModel;
    QListView *m_rail;
    PDFRoleLabel *m_railCount;
    PDFExportDetailsPanel *m_details;
    TextButton *m_reveal;
    PDFOutlineButton *m_savedFile;
    bool m_wide = false;
    bool m_saved = false;
};
