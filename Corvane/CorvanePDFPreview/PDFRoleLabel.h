#pragma once

#include "CorvaneAppearance.h"

#include <QLabel>

// A label drawn in one of the appearance's roles, resolved each time it paints. Passes mouse
// events through to whatever lies below it.
class PDFRoleLabel : public QLabel {
    Q_OBJECT

public:
    PDFRoleLabel(const QString &text, CorvaneAppearance::Role role, int pixelSize, QFont::Weight weight = QFont::Normal,
                 QWidget *parent = nullptr);
    void setRole(CorvaneAppearance::Role role);
    CorvaneAppearance::Role role() const { return m_role; }
    // At most this many lines, the last one elided.
    void setMaximumLines(int lines);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CorvaneAppearance::Role m_role;
    int m_maximumLines = 0;
};
