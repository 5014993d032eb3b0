#pragma once

#include "document/DocumentLook.h"

#include <QWidget>

// The thin titled strip above a pane of a document window ("SOURCE", "PREVIEW"): 57 px high in
// Split mode, 0 otherwise (its content is clipped away then).
class SplitPaneHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int splitHeight = 57;

    SplitPaneHeader(QString title, CorvaneAppearance::Role background, int leading, QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    CorvaneAppearance::Role background() const { return m_background; }
    int leading() const { return m_leading; }
    // 57 in Split, 0 otherwise.
    void setShown(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    CorvaneAppearance::Role m_background;
    int m_leading;
};
