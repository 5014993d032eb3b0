#pragma once

#include "document/ReaderHeading.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QModelIndex;
class ReaderControls;
class ReaderOutlineModel;

// The contents column on the left of a document window: "CONTENTS" with its close button, a
// list with one row per heading (a placeholder without headings), and a footer saying whether
// the document has a file. Clicking a row, or Enter on it, opens its heading.
class ReaderOutline : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 255;

    ReaderOutline(ReaderControls *controls, std::function<void(const ReaderHeading &)> pick,
                  std::function<void()> close, QWidget *parent = nullptr);

    ReaderOutlineModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    QLabel *placeholder() const { return m_placeholder; }
    QString footerText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void open(const QModelIndex &index);
    void syncSelection();

    QPointer<ReaderControls> m_controls;
    std::function<void(const ReaderHeading &)> m_pick;
    ReaderOutlineModel *m_model;
    QListView *m_list;
    QLabel *m_placeholder;
    QWidget *m_footerKind;
    QLabel *m_footerText;
    bool m_syncing = false;
};
