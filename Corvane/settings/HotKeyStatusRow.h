#pragma once

#include "appearance/CorvaneAppearance.h"

#include <QColor>
#include <QWidget>

#include <functional>

class SpacedText;

// The Scratchpad pane's registration status: a 9 × 9 dot, hidden from screen readers, then the
// status text, both in the status colour.
class HotKeyStatusRow : public QWidget {
    Q_OBJECT

public:
    struct Status {
        QString text;
        // A role, or the stand-in for the system red.
        std::function<QColor()> color;
    };

    // From the switch and the stored status: "Off" (muted), "Unavailable" (red) for exactly
    // "unavailable", else "Registered" (the status role).
    static Status statusFor(bool enabled, const QString &registrationStatus);
    // The stand-in for the system red: FF3B30 light, FF453A dark.
    static QColor systemRed();

    explicit HotKeyStatusRow(QWidget *parent = nullptr);
    void setStatus(const Status &status);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Status m_status;
    SpacedText *m_label;
};
