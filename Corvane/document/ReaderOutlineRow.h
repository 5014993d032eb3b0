#pragma once

#include "document/ReaderHeading.h"

#include <QFont>
#include <QStringList>

class QPainter;
class QRectF;

// How one heading of the outline is drawn: up to two lines of its title, indented by level; the
// selected row is semibold on a soft ground with a blue bar at its leading edge. The outline's
// delegate paints every row with it.
class ReaderOutlineRow {
public:
    explicit ReaderOutlineRow(ReaderHeading heading, bool checked = false);

    const ReaderHeading &heading() const { return m_heading; }
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }
    int leadingPadding() const { return m_heading.level <= 2 ? 15 : 30; }
    QFont titleFont() const;
    // The lines drawn at the given width: at most two, the second elided.
    QStringList lines(int width) const;
    int heightForWidth(int width) const;
    void paint(QPainter &painter, const QRectF &rect) const;

private:
    ReaderHeading m_heading;
    bool m_checked;
};
