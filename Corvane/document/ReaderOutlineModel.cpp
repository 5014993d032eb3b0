/*
 * Holds the selected heading by its id and derives the row from the current list, so the selection
 * can outlive a change of headings.
 */
#include "document/ReaderOutlineModel.h"

namespace {

// Gives -1 for no id or an id not in the list; when ids repeat, the first row wins.
int rowOf(const QList<ReaderHeading> &headings, const std::optional<QString> &id) {
    if (!id)
        return -1;
    for (qsizetype row = 0; row < headings.size(); ++row) {
        if (headings[row].id == *id)
            return int(row);
    }
    return -1;
}

} // namespace

void ReaderOutlineModel::setHeadings(const QList<ReaderHeading> &headings) {
    if (headings == m_headings)
        return;
    beginResetModel();
    m_headings = headings;
    // Found again inside the reset, so no view reads the new rows with the old row number. The id
    // is kept even when its row is gone.
    m_selectedRow = rowOf(m_headings, m_selectedId);
    endResetModel();
}

void ReaderOutlineModel::setSelected(const std::optional<QString> &id) {
    if (id == m_selectedId)
        return;
    m_selectedId = id;
    const int previous = m_selectedRow;
    m_selectedRow = rowOf(m_headings, m_selectedId);
    // Moving from row 2 to row 5 repaints both; a -1 on either side is skipped.
    for (int row : {previous, m_selectedRow}) {
        if (row >= 0)
            emit dataChanged(index(row), index(row), {SelectedRole});
    }
}

int ReaderOutlineModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant ReaderOutlineModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_headings.size())
        return {};
    const ReaderHeading &heading = m_headings[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return heading.title;
    case LevelRole:
        return heading.level;
    case IdRole:
        return heading.id;
    case SelectedRole:
        return index.row() == m_selectedRow;
    default:
        return {};
    }
}
