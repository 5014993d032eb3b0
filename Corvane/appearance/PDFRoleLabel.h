#pragma once

#include "appearance/CorvaneAppearance.h"

#include <QLabel>
#include <QStringList>

// A label drawn in one of the appearance's roles, resolved each time it paints. Passes mouse
// events through to whatever lies below it.
class PDFRoleLabel : public QLabel {
    Q_OBJECT

public:
    PDFRoleLabel(const QString &text, CorvaneAppearance::Role role, int pixelSize, QFont::Weight weight = QFont::Normal,
                 QWidget *parent = nullptr);
    void setRole(CorvaneAppearance::Role role);
    CorvaneAppearance::Role role() const { return m_role; }
    // At most this many lines, wrapped at words (or anywhere in a word longer than the width), the
    // last one elided; the label's height follows the lines its width needs.
    void setMaximumLines(int lines);
    // The lines painted at the present width while a maximum is set.
    QStringList shownLines() const;
    // Every digit takes the widest digit's advance (Qt 6.4 cannot ask the font for its tabular
    // figures), so a number that changes keeps its width and its neighbours stay put. One line.
    void setTabularDigits(bool tabular);
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList linesAt(int width) const;
    qreal digitCell() const;
    qreal tabularWidth() const;
    void paintTabular(QPainter &painter) const;

    CorvaneAppearance::Role m_role;
    int m_maximumLines = 0;
    bool m_tabularDigits = false;
};
