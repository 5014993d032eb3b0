/*
 * Serves page numbers, the current page and thumbnails rendered on demand to the rail's view. A
 * request for the decoration role leads to thumbnail(), which renders synchronously or answers
 * from the cache, and marks the page as the newest. The hash, the age map and the byte count
 * describe one cache and have to change together; they are mutable because data() is const.
 */
#include "CorvanePDFPreview/PDFPagesRailModel.h"

#include <QCoreApplication>

PDFPagesRailModel::PDFPagesRailModel(QObject *parent) : QAbstractListModel(parent) {}

// The old document's connections go before the new one is taken, so its later deletion cannot
// reset the rows of the new one. The current page is left as it was.
void PDFPagesRailModel::setDocument(QPdfDocument *document) {
    beginResetModel();
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    clearThumbnails();
    if (document)
        connect(document, &QObject::destroyed, this, [this] {
            // QPointer is already null when destroyed() is emitted, so rowCount() gives 0 here and
            // the reset leaves an empty list.
            beginResetModel();
            clearThumbnails();
            endResetModel();
        });
    endResetModel();
}

void PDFPagesRailModel::setCurrentPage(int page) {
    if (page == m_currentPage)
        return;
    const int previous = m_currentPage;
    m_currentPage = page;
    // Both the row losing the mark and the one gaining it need repainting: from page 0 to 3, rows
    // 0 and 3 are announced. Pages outside the document are stored but not announced.
    for (int row : {previous, page})
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row), index(row), {CurrentPageRole});
}

void PDFPagesRailModel::setDevicePixelRatio(qreal ratio) {
    if (qFuzzyCompare(ratio, m_ratio))
        return;
    m_ratio = ratio;
    // With nothing cached no row shows an old rendering; the next request uses the new ratio.
    if (m_thumbnails.isEmpty())
        return;
    clearThumbnails();
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole});
}

int PDFPagesRailModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid() || !m_document)
        return 0;
    return m_document->pageCount();
}

QVariant PDFPagesRailModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(row + 1);
    case Qt::AccessibleTextRole:
        return QCoreApplication::translate("CorvanePDFPreview", "Page ") + QString::number(row + 1);
    case Qt::DecorationRole:
        return thumbnail(row);
    case CurrentPageRole:
        return row == m_currentPage;
    default:
        return {};
    }
}

void PDFPagesRailModel::setCacheLimit(qsizetype bytes) {
    m_cacheLimit = bytes;
    evictBeyond(m_cacheLimit);
}

void PDFPagesRailModel::clearThumbnails() {
    m_thumbnails.clear();
    m_byAge.clear();
    m_cachedBytes = 0;
}

// Drops the oldest entries until the bytes fit. A negative limit empties the cache, and the check
// for an empty map then ends the loop.
void PDFPagesRailModel::evictBeyond(qsizetype limit) const {
    while (m_cachedBytes > limit && !m_byAge.empty()) {
        const auto oldest = m_byAge.begin();
        const auto found = m_thumbnails.find(oldest->second);
        m_cachedBytes -= found->image.sizeInBytes();
        m_thumbnails.erase(found);
        m_byAge.erase(oldest);
    }
}

QImage PDFPagesRailModel::thumbnail(int page) const {
    // Each request gets a number of its own, so the keys of the age map never collide.
    const quint64 now = ++m_paints;
    if (const auto found = m_thumbnails.find(page); found != m_thumbnails.end()) {
        m_byAge.erase(found->painted);
        found->painted = now;
        m_byAge.emplace(now, page);
        return found->image;
    }
    QImage image;
    const QSizeF points = m_document->pagePointSize(page);
    if (!points.isEmpty()) {
        // A 612 × 792 pt page fits as 104 × 134.6 and is rendered at 208 × 269 pixels at ratio 2.
        // A page without a size keeps a null image, which is cached too, at 0 bytes.
        const QSizeF fitted = points.scaled(QSizeF(thumbnailFrame), Qt::KeepAspectRatio);
        image = m_document->render(page, (fitted * m_ratio).toSize());
        image.setDevicePixelRatio(m_ratio);
    }
    // Room is made first, so the bound holds with the new one in; it is never evicted itself
    // (it is about to be painted), even when it alone is larger than the bound.
    evictBeyond(m_cacheLimit - image.sizeInBytes());
    m_thumbnails.insert(page, {image, now});
    m_byAge.emplace(now, page);
    m_cachedBytes += image.sizeInBytes();
    return image;
}
