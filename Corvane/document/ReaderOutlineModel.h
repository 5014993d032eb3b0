#pragma once

#include "document/ReaderHeading.h"

#include <QAbstractListModel>

#include <optional>

// The outline's headings, one row each, and which of them is selected. A new list replaces the
// rows in one reset: a long document's outline is rebuilt at once, not row by row.
class ReaderOutlineModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum DataRole { LevelRole = Qt::UserRole + 1, IdRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;

    const QList<ReaderHeading> &headings() const { return m_headings; }
    const ReaderHeading &heading(int row) const { return m_headings.at(row); }
    // The row of the selected heading, -1 when none is.
    int selectedRow() const { return m_selectedRow; }

    void setHeadings(const QList<ReaderHeading> &headings);
    void setSelected(const std::optional<QString> &id);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<ReaderHeading> m_headings;
    std::optional<QString> m_selectedId;
    int m_selectedRow = -1;
};
