#pragma once

#include <QComboBox>

// The Backlinks section's document picker: as wide as its longest title, up to its maximum width
// and the room its row leaves; a title that does not fit is elided in the middle, where the
// difference between similar titles ("Meeting notes 2024-03" / "… 2024-04") usually is, in the
// picker and in its popup. The popup shows at most visibleRows rows and scrolls the rest, however
// many documents the workspace has.
class WorkspaceDocumentPicker : public QComboBox {
    Q_OBJECT

public:
    static constexpr int visibleRows = 15;

    explicit WorkspaceDocumentPicker(QWidget *parent = nullptr);

    // The current title as the picker shows it at its width: whole, or elided in the middle.
    QString shownText() const;

    QSize minimumSizeHint() const override;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
