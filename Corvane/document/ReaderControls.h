/*
 * Keeps the window's state in plain fields and passes every write through one template that
 * compares, stores and then signals. The signal does not say what changed, so a listener reads the
 * values it shows again through the getters. Two setters called in a row signal twice, and a
 * listener sees the state between them.
 */
#pragma once

#include "document/ReaderHeading.h"
#include "document/ReaderMode.h"

#include <QObject>
#include <QString>

#include <optional>

// The observable state of one document window. The reader window is its only writer; the
// toolbar, outline and status bar show it and update whenever it changes.
class ReaderControls : public QObject {
    Q_OBJECT
public:
    explicit ReaderControls(QObject *parent = nullptr);

    // setZoom() does not check its value against these steps.
    static constexpr std::array<int, 7> zoomSteps{75, 90, 100, 110, 125, 150, 200};

    const QString &filename() const { return m_filename; }
    ReaderMode mode() const { return m_mode; }
    const QList<ReaderHeading> &headings() const { return m_headings; }
    const std::optional<QString> &selectedHeading() const { return m_selectedHeading; }
    bool outlineVisible() const { return m_outlineVisible; }
    bool outlineEnabled() const { return m_outlineEnabled; }
    bool fileIsLocal() const { return m_fileIsLocal; }
    bool showingPDF() const { return m_showingPDF; }
    int zoom() const { return m_zoom; }

    void setFilename(const QString &value) { set(m_filename, value); }
    void setMode(ReaderMode value) { set(m_mode, value); }
    // The selected heading is stored apart from the list and stays as it was when the list is
    // replaced.
    void setHeadings(const QList<ReaderHeading> &value) { set(m_headings, value); }
    void setSelectedHeading(const std::optional<QString> &value) { set(m_selectedHeading, value); }
    void setOutlineVisible(bool value) { set(m_outlineVisible, value); }
    void setOutlineEnabled(bool value) { set(m_outlineEnabled, value); }
    void setFileIsLocal(bool value) { set(m_fileIsLocal, value); }
    void setShowingPDF(bool value) { set(m_showingPDF, value); }
    void setZoom(int value) { set(m_zoom, value); }

signals:
    void changed();

private:
    template <typename T>
    void set(T &field, const T &value) {
        // An equal value signals nothing, so a listener that writes back what it has just read
        // does not start a loop.
        if (field == value)
            return;
        // Stored before the signal, because directly connected listeners read the getters while it
        // is being emitted.
        field = value;
        emit changed();
    }

    QString m_filename;
    ReaderMode m_mode = ReaderMode::read;
    QList<ReaderHeading> m_headings;
    std::optional<QString> m_selectedHeading;
    bool m_outlineVisible = true;
    bool m_outlineEnabled = true;
    bool m_fileIsLocal = false;
    bool m_showingPDF = false;
    int m_zoom = 100;
};
