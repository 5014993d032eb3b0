#pragma once

#include <QWidget>

class PDFRoleLabel;
class QVBoxLayout;

// The export details beside the page in the wide layout: the suggested file name, the paper and
// the length, and once saved, "PDF saved" with room for the "Show in Finder" button. It lies over
// the page view and lets every mouse event through; the button that fills its placeholder is the
// canvas's, so the page below stays scrollable.
class PDFExportDetailsPanel : public QWidget {
    Q_OBJECT

public:
    explicit PDFExportDetailsPanel(QWidget *parent = nullptr);

    void setFileName(const QString &name);
    void setPaper(const QString &paper);
    void setLength(const QString &length);
    void setSaved(bool saved);
    // Where the "Show in Finder" button goes, in this panel's coordinates.
    QRect revealButtonSlot() const;
    void setRevealButtonSize(QSize size);

    PDFRoleLabel *fileNameLabel() const { return m_fileName; }
    PDFRoleLabel *paperValue() const { return m_paper; }
    PDFRoleLabel *lengthValue() const { return m_length; }
    QWidget *savedRow() const { return m_savedRow; }

private:
    PDFRoleLabel *m_fileName;
    PDFRoleLabel *m_paper;
    PDFRoleLabel *m_length;
    QWidget *m_savedRow;
    QWidget *m_revealSlot;
};
