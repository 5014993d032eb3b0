/*
 * Serves page numbers, labels and lazily rendered thumbnails to a view. Images are cached by page
 * index, and the cache is dropped whenever the document or the pixel ratio changes, because its
 * entries hold for one pair of the two.
 */
#include "PDFPagesRailModel.h"

#include <QCoreApplication>

PDFPagesRailModel::PDFPagesRailModel(QObject *parent) : QAbstractListModel(parent) {}

void PDFPagesRailModel::setDocument(QPdfDocument *document) {
    beginResetModel();
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    // The current page carries over to the new document; setCurrentPage is the only method here
    // that changes it.
    m_document = document;
    m_thumbnails.clear();
    if (document)
        connect(document, &QObject::destroyed, this, [this] {
            // The QPointer already reads null when destroyed is emitted, so this reset leaves the
            // model with no rows.
            beginResetModel();
            m_thumbnails.clear();
            endResetModel();
        });
    endResetModel();
}

void PDFPagesRailModel::setCurrentPage(int page) {
    if (page == m_currentPage)
        return;
    const int previous = m_currentPage;
    m_currentPage = page;
    // Both the page left and the page entered need a repaint. Either may lie outside the rows and
    // is then skipped.
    for (int row : {previous, page})
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row), index(row), {CurrentPageRole});
}

void PDFPagesRailModel::setDevicePixelRatio(qreal ratio) {
    if (qFuzzyCompare(ratio, m_ratio))
        return;
    m_ratio = ratio;
    // With nothing rendered yet there is no image at the old ratio to replace.
    if (m_thumbnails.isEmpty())
        return;
    m_thumbnails.clear();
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

QImage PDFPagesRailModel::thumbnail(int page) const {
    const auto found = m_thumbnails.constFind(page);
    if (found != m_thumbnails.constEnd())
        return *found;
    QImage image;
    const QSizeF points = m_document->pagePointSize(page);
    if (!points.isEmpty()) {
        const QSizeF fitted = points.scaled(QSizeF(thumbnailFrame), Qt::KeepAspectRatio);
        // A page of 595 × 842 points fits the frame as 104 × 147.2, and at ratio 2 it is rendered
        // at 208 × 294 pixels.
        image = m_document->render(page, (fitted * m_ratio).toSize());
        image.setDevicePixelRatio(m_ratio);
    }
    // A null image is cached too, so a page that yields none is not tried again at each paint.
    m_thumbnails.insert(page, image);
    return image;
}
