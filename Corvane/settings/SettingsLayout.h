#pragma once

#include <QVBoxLayout>

class QWidget;

// The panes' column: each element after the space above it, leading-aligned unless it spans.
class SettingsLayout {
public:
    explicit SettingsLayout(QWidget *pane);
    // Widgets of their natural width sit at the leading edge; spanning ones take the width.
    QWidget *add(int spaceAbove, QWidget *widget, bool spans = false);
    QVBoxLayout *layout() const { return m_layout; }

private:
    QVBoxLayout *m_layout;
};
