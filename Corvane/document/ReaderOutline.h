#pragma once

#include "ReaderHeading.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class ReaderChromeButton;
class ReaderControls;
class ReaderOutlineRow;

// The contents column on the left of a document window: "CONTENTS" with its close button, one
// row per heading (a placeholder without headings), and a footer saying whether the document
// has a file.
class ReaderOutline : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 255;

    ReaderOutline(ReaderControls *controls, std::function<void(const ReaderHeading &)> pick,
                  std::function<void()> close, QWidget *parent = nullptr);

    QList<ReaderOutlineRow *> rows() const { return m_rows; }
    QLabel *placeholder() const { return m_placeholder; }
    QString footerText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void rebuildRows();

    QPointer<ReaderControls> m_controls;
    std::function<void(const ReaderHeading &)> m_pick;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QLabel *m_placeholder;
    QList<ReaderOutlineRow *> m_rows;
    QList<ReaderHeading> m_shownHeadings;
    QWidget *m_footerKind;
    QLabel *m_footerText;
};
