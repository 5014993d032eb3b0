/*
 * Builds the status bar's controls once, then refreshes them from the shared controls and the
 * current appearance. Choosing a zoom step or pressing Find only calls the function handed to the
 * constructor. The zoom button's text changes when the controls report their new value, so it
 * shows the zoom in force and not the last menu choice.
 */
#include "document/ReaderStatus.h"

#include "appearance/FocusRing.h"
#include "document/DocumentLook.h"
#include "document/ReaderChromeButton.h"
#include "document/ReaderControls.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

using Role = CorvaneAppearance::Role;

namespace {

QString percent(int zoom) { return QString::number(zoom) + QLatin1Char('%'); }

class KindLabel : public QLabel {
public:
    explicit KindLabel(QWidget *parent) : QLabel(QObject::tr("Markdown"), parent) {
        setTextFormat(Qt::PlainText);
        setFont(DocumentLook::systemFont(12));
    }

protected:
    // The colour is looked up at paint time, so the label follows an appearance change without a
    // connection of its own.
    void paintEvent(QPaintEvent *event) override {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, CorvaneAppearance::color(Role::muted));
        // Setting a palette asks for another repaint, so it is done only when the colour differs;
        // otherwise each paint would cause the next.
        if (p != palette())
            setPalette(p);
        QLabel::paintEvent(event);
    }
};

// The zoom menu's button: the style draws no focus for a raised-on-hover tool button.
class ZoomButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *event) override {
        QToolButton::paintEvent(event);
        QPainter painter(this);
        // Painted after the base class so that the ring lies over the button's own drawing.
        FocusRing::paintIfShown(painter, QRectF(rect()), 4, this);
    }
};

} // namespace

ReaderStatus::ReaderStatus(ReaderControls *controls, std::function<void()> find, std::function<void(int)> changeZoom,
                           QWidget *parent)
    : QWidget(parent), m_controls(controls) {
    setObjectName(QStringLiteral("readerStatus"));
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(27, 0, 27, 0);
    row->addWidget(new KindLabel(this));
    row->addStretch();

    m_zoom = new ZoomButton(this);
    m_zoom->setObjectName(QStringLiteral("zoomMenu"));
    // The button has no action of its own, so a press opens the menu at once.
    m_zoom->setPopupMode(QToolButton::InstantPopup);
    m_zoom->setAutoRaise(true);
    m_zoom->setAccessibleName(tr("Reading zoom"));
    m_zoom->setToolTip(tr("Reading zoom"));
    auto *menu = new QMenu(m_zoom);
    menu->setObjectName(QStringLiteral("zoomSteps"));
    for (int step : ReaderControls::zoomSteps) {
        QAction *action = menu->addAction(percent(step));
        // The step is captured by value, since the loop variable is gone by the time an action is
        // triggered.
        connect(action, &QAction::triggered, this, [changeZoom, step] { changeZoom(step); });
    }
    m_zoom->setMenu(menu);
    row->addWidget(m_zoom);

    m_find = new ReaderChromeButton(QStringLiteral("magnifyingglass"), tr("Find"), ReaderChromeButton::Style::plain, Role::blue,
                                    QSize(72, 24), this);
    m_find->setObjectName(QStringLiteral("statusFind"));
    m_find->setToolTip(tr("Find (%1)").arg(QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText)));
    connect(m_find, &QAbstractButton::clicked, this, [find] { find(); });
    row->addWidget(m_find);

    connect(controls, &ReaderControls::changed, this, &ReaderStatus::refresh);
    // The palette set in refresh holds a fixed colour, so a change of appearance has to run it
    // again.
    connect(&CorvaneAppearance::shared(), &CorvaneAppearance::changed, this, &ReaderStatus::refresh);
    refresh();
}

void ReaderStatus::refresh() {
    // The bar does not own the controls; the pointer becomes null once they are destroyed, and the
    // last state stays shown.
    if (!m_controls)
        return;
    m_zoom->setText(percent(m_controls->zoom()));
    m_zoom->setVisible(m_controls->mode() != ReaderMode::source);
    // The row's muted foreground; the menu's own look stays the platform's.
    QPalette palette = m_zoom->palette();
    palette.setColor(QPalette::ButtonText, CorvaneAppearance::color(Role::muted));
    palette.setColor(QPalette::WindowText, CorvaneAppearance::color(Role::muted));
    m_zoom->setPalette(palette);
    update();
}

void ReaderStatus::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), CorvaneAppearance::color(Role::shell));
    // Drawn after the ground, which would otherwise cover this one pixel line along the top edge.
    painter.fillRect(QRectF(0, 0, width(), 1), CorvaneAppearance::color(Role::line));
}
