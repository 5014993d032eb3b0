#pragma once

#include "ReaderHeading.h"

#include <QAbstractButton>

// One heading of the outline: up to two lines of its title, indented by level; the selected
// row is semibold on a soft ground with a blue bar at its leading edge.
class ReaderOutlineRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit ReaderOutlineRow(ReaderHeading heading, QWidget *parent = nullptr);

    const ReaderHeading &heading() const { return m_heading; }
    int leadingPadding() const { return m_heading.level <= 2 ? 15 : 30; }
    QFont titleFont() const;
    // The lines drawn at the given width: at most two, the second elided.
    QStringList lines(int width) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ReaderHeading m_heading;
};
