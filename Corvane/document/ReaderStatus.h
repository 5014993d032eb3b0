#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QToolButton;
class ReaderChromeButton;
class ReaderControls;

// The bar across the bottom of a document window: "Markdown", the reading zoom menu (not in
// Source mode) and Find.
class ReaderStatus : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 37;

    ReaderStatus(ReaderControls *controls, std::function<void()> find, std::function<void(int)> changeZoom,
                 QWidget *parent = nullptr);

    QToolButton *zoomMenu() const { return m_zoom; }
    ReaderChromeButton *findButton() const { return m_find; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<ReaderControls> m_controls;
    QToolButton *m_zoom;
    ReaderChromeButton *m_find;
};
