#pragma once

#include <QString>
#include <QWidget>

// The upper-case count line above a section's list: its text in the muted role, 12 px of space
// below, and a rule over the bottom edge of that space.
class WorkspaceCountCaption : public QWidget {
    Q_OBJECT

public:
    explicit WorkspaceCountCaption(QWidget *parent = nullptr);
    // Shown upper-cased.
    void setText(const QString &text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
