#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QPdfDocument>
#include <QPointer>

#include <map>

// The pages of the preview's document for the rail: one row per page with its number, its
// accessible name and its thumbnail. A thumbnail is rendered the first time a view asks for it
// (that is, when its row is painted), so a long document opens without rendering every page
// first, and kept while the thumbnails held stay within a byte bound: beyond it the least
// recently painted go first, so a rail scrolled end to end holds a few screenfuls, not the whole
// document.
class PDFPagesRailModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { CurrentPageRole = Qt::UserRole + 1 };
    // The frame a thumbnail is fitted into, keeping the page's aspect ratio.
    static constexpr QSize thumbnailFrame{104, 148};
    // Room for many screenfuls of thumbnails at device pixel ratio 2 (about 250 kB each).
    static constexpr qsizetype defaultCacheLimit = 32 * 1024 * 1024;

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

    // Thumbnails held now, and the bytes of their pixels.
    int renderedCount() const { return int(m_thumbnails.size()); }
    qsizetype cachedBytes() const { return m_cachedBytes; }
    qsizetype cacheLimit() const { return m_cacheLimit; }
    // Benchmarks lift the bound to compare with a rail that keeps every thumbnail.
    void setCacheLimit(qsizetype bytes);

private:
    struct Thumbnail {
        QImage image;
        quint64 painted = 0; // the paint count when it was last asked for
    };

    QImage thumbnail(int page) const;
    void clearThumbnails();
    void evictBeyond(qsizetype limit) const;

    QPointer<QPdfDocument> m_document;
    int m_currentPage = 0;
    qreal m_ratio = 1.0;
    qsizetype m_cacheLimit = defaultCacheLimit;
    mutable QHash<int, Thumbnail> m_thumbnails;
    // Pages by the paint count of their last request, oldest first.
    mutable std::map<quint64, int> m_byAge;
    mutable quint64 m_paints = 0;
    mutable qsizetype m_cachedBytes = 0;
};
