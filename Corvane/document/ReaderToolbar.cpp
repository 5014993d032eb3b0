/*
 * Lays out the window's top band and keeps it in step with the shared controls. Buttons and mode
 * segments pass requests to the functions given to the constructor, and refresh then sets texts,
 * visibility and the checked segment from the controls. Since setting a segment also emits its
 * toggled signal, a flag tells these changes from the reader's own.
 */
#include "document/ReaderToolbar.h"

#include "appearance/SystemImage.h"
#include "document/DocumentLook.h"
#include "document/ElidedLabel.h"
#include "document/ReaderChromeButton.h"
#include "document/ReaderControls.h"
#include "document/ReaderModeButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using Role = CorvaneAppearance::Role;

namespace {

// The document icon, hidden from accessibility.
class DocumentGlyph : public QWidget {
public:
    explicit DocumentGlyph(QWidget *parent) : QWidget(parent) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        SystemImage::paint(painter, QStringLiteral("doc.text"), QRectF(rect()), CorvaneAppearance::color(Role::blue));
    }
};

// The mode picker's rail ground.
class PickerGround : public QWidget {
public:
    explicit PickerGround(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(CorvaneAppearance::color(Role::rail));
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
    }
};

} // namespace

ReaderToolbar::ReaderToolbar(ReaderControls *controls, std::function<void(ReaderMode)> changeMode,
                             std::function<void()> toggleOutline, std::function<void()> exportPDF, QWidget *parent)
    : QWidget(parent), m_controls(controls) {
    setObjectName(QStringLiteral("readerToolbar"));
    setFixedHeight(bandHeight);
    auto *row = new QHBoxLayout(this);
    // 26 px on the leading side: no window buttons lie over the band here.
    row->setContentsMargins(26, 0, 26, 0);
    row->setSpacing(12);
    row->addWidget(new DocumentGlyph(this));

    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_fileName = new ElidedLabel(this);
    m_fileName->setObjectName(QStringLiteral("toolbarFileName"));
    m_fileName->setLabelFont(DocumentLook::systemFont(14, QFont::DemiBold));
    m_subtitle = new ElidedLabel(this);
    m_subtitle->setLabelFont(DocumentLook::systemFont(10));
    m_subtitle->setRole(Role::muted);
    m_subtitle->setText(tr("PDF preview"));
    // The stretches above and below keep the names centred in the band, so the file name sits in
    // the middle when the subtitle is hidden.
    names->addStretch();
    names->addWidget(m_fileName);
    names->addWidget(m_subtitle);
    names->addStretch();
    // The names are the only part that stretches: they take the spare width and push the controls
    // after them to the trailing edge.
    row->addLayout(names, 1);
    row->addSpacing(12);

    m_toggle = new ReaderChromeButton(QStringLiteral("sidebar.left"), QString(), ReaderChromeButton::Style::plain, Role::ink,
                                      QSize(28, 28), this);
    m_toggle->setObjectName(QStringLiteral("showContents"));
    m_toggle->setToolTip(tr("Show contents"));
    m_toggle->setAccessibleName(tr("Show contents"));
    connect(m_toggle, &QAbstractButton::clicked, this, [toggleOutline] { toggleOutline(); });
    row->addWidget(m_toggle);

    m_picker = new PickerGround(this);
    m_picker->setObjectName(QStringLiteral("modePicker"));
    auto *segments = new QHBoxLayout(m_picker);
    segments->setContentsMargins(3, 3, 3, 3);
    segments->setSpacing(2);
    // Segments are appended in the order of allReaderModes, and refresh pairs the two lists by
    // index. Leaving a mode out here would make later segments show the wrong state.
    for (ReaderMode mode : allReaderModes) {
        auto *segment = new ReaderModeButton(tr(qPrintable(rawValue(mode))), m_picker);
        segment->setObjectName(QStringLiteral("mode") + rawValue(mode));
        // toggled, not clicked: a screen reader's toggle action checks the segment without a click.
        connect(segment, &QAbstractButton::toggled, this, [this, changeMode, mode](bool on) {
            // Setting the segments in refresh emits this signal too. Without this check, showing
            // the current mode would request a mode change and start refresh again from inside
            // itself.
            if (m_refreshing)
                return;
            // Unchecking a segment asks for no change; the refresh below checks it again if its
            // mode is still the current one. If the window does not take a requested mode, the
            // same refresh puts the segments back.
            if (on)
                changeMode(mode);
            // The segments show the window's mode, not their own toggle.
            refresh();
        });
        segments->addWidget(segment);
        m_segments.append(segment);
    }
    // 27 px segments padded 3 px: the rail ground does not fill the band.
    m_picker->setFixedHeight(33);
    row->addWidget(m_picker, 0, Qt::AlignVCenter);

    m_export = new ReaderChromeButton(QStringLiteral("doc.badge.arrow.up"), tr("Export PDF…"), ReaderChromeButton::Style::filled,
                                      Role::accentText, QSize(), this);
    m_export->setObjectName(QStringLiteral("exportPDF"));
    connect(m_export, &QAbstractButton::clicked, this, [exportPDF] { exportPDF(); });
    row->addWidget(m_export, 0, Qt::AlignVCenter);

    connect(controls, &ReaderControls::changed, this, &ReaderToolbar::refresh);
    // The signal reports later changes only, so the first state is read here.
    refresh();
}

void ReaderToolbar::refresh() {
    if (!m_controls)
        return;
    const bool pdf = m_controls->showingPDF();
    m_fileName->setText(m_controls->filename());
    m_subtitle->setVisible(pdf);
    // Offered only where the outline could be shown but is not. While the outline is open its own
    // close button does the job, and outside the modes and widths that allow it a click would have
    // no visible effect.
    m_toggle->setVisible(!pdf && m_controls->outlineEnabled() && !m_controls->outlineVisible());
    m_picker->setVisible(!pdf);
    m_export->setVisible(!pdf);
    // Raised around the whole loop, because a change from one mode to another toggles two
    // segments, one off and one on, and neither may be taken for the reader's choice.
    m_refreshing = true;
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments[i]->setChecked(allReaderModes[i] == m_controls->mode());
    m_refreshing = false;
    update();
}

void ReaderToolbar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), CorvaneAppearance::color(Role::shell));
    // The last pixel row of the band, drawn over the ground; at a height of 58 it is row 57.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), CorvaneAppearance::color(Role::line));
}
