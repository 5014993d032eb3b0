#pragma once

#include "document/ReaderMode.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class ElidedLabel;
class QLabel;
class ReaderChromeButton;
class ReaderControls;
class ReaderModeButton;

// The band across the top of a document window: document icon, file name (with "PDF preview"
// beneath it while the PDF preview is up), then the contents toggle, the mode picker and
// "Export PDF…", which leave while the PDF preview is up.
class ReaderToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int bandHeight = 58;

    ReaderToolbar(ReaderControls *controls, std::function<void(ReaderMode)> changeMode,
                  std::function<void()> toggleOutline, std::function<void()> exportPDF, QWidget *parent = nullptr);

    ElidedLabel *fileName() const { return m_fileName; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<ReaderControls> m_controls;
    ElidedLabel *m_fileName;
    ElidedLabel *m_subtitle;
    ReaderChromeButton *m_toggle;
    QWidget *m_picker;
    QList<ReaderModeButton *> m_segments;
    bool m_refreshing = false; // the segments are being set to the window's mode
    ReaderChromeButton *m_export;
};
