#pragma once

#include "PreviewStandIns.h"

#include <QLabel>

// A label drawn in one of the appearance's roles, resolved each time it paints. Passes mouse
// events through to whatever lies below it.
class PDFRoleLabel : public QLabel {
    Q_OBJECT

public:
    PDFRoleLabel(const QString &text, StandIn::Role role, int pixelSize, QFont::Weight weight = QFont::Normal,
                 QWidget *parent = nullptr);
    void setRole(StandIn::Role role);
    StandIn::Role role() const { return m_role; }
    // At most this many lines, the last one elided.
    void setMaximumLines(int lines);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StandIn::Role m_role;
    int m_maximumLines = 0;
};
