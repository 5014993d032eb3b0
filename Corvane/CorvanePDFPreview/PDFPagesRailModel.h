#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QPdfDocument>
#include <QPointer>

// The pages of the preview's document for the rail: one row per page with its number, its
// accessible name and its thumbnail. A thumbnail is rendered the first time a view asks for it
// (that is, when its row is painted) and kept for the document's life, so a long document opens
// without rendering every page first.
class PDFPagesRailModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { CurrentPageRole = Qt::UserRole + 1 };
    // The frame a thumbnail is fitted into, keeping the page's aspect ratio.
    static constexpr QSize thumbnailFrame{104, 148};

    explicit PDFPagesRailModel(QObject *parent = nullptr);

    // The document is not owned; rows end when it is deleted.
    void setDocument(QPdfDocument *document);
    QPdfDocument *document() const { return m_document; }
    void setCurrentPage(int page);
    int currentPage() const { return m_currentPage; }
    void setDevicePixelRatio(qreal ratio);

    int rowCount(const QModelIndex &parent = {}) const override;
    // DisplayRole: the page number; AccessibleTextRole: "Page N"; DecorationRole: the thumbnail
    // (a QImage, null when the document yields no page); CurrentPageRole: whether it is the page
    // shown.
    QVariant data(const QModelIndex &index, int role) const override;

    // Thumbnails rendered so far.
    int renderedCount() const { return int(m_thumbnails.size()); }

private:
    QImage thumbnail(int page) const;

    QPointer<QPdfDocument> m_document;
    int m_currentPage = 0;
    qreal m_ratio = 1.0;
    mutable QHash<int, QImage> m_thumbnails;
};
