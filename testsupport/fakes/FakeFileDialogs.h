/*
 * Keeps two things for each request: a record in a history that never shrinks, and its callback in
 * a queue that is answered from the front. Open and save panels have separate queues, so a save
 * panel can be answered while an older open panel still waits.
 */
#pragma once

#include "desktop/FileDialogs.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace Platform {

// Records the panels asked for and shows none; a test chooses for the oldest open or save panel.
class FakeFileDialogs final : public FileDialogs {
public:
    struct OpenPanel {
        // Becomes null when the parent is destroyed, so a record can outlive its window.
        QPointer<QWidget> parent;
        OpenPanelRequest request;
    };
    struct SavePanel {
        QPointer<QWidget> parent;
        SavePanelRequest request;
    };

    void chooseToOpen(QWidget *parent, const OpenPanelRequest &request,
                      std::function<void(QList<QUrl>)> completion) override {
        m_openPanels.append({parent, request});
        m_pendingOpen.append(std::move(completion));
    }
    void chooseToSave(QWidget *parent, const SavePanelRequest &request,
                      std::function<void(std::optional<QUrl>)> completion) override {
        m_savePanels.append({parent, request});
        m_pendingSave.append(std::move(completion));
    }

    const QList<OpenPanel> &openPanels() const { return m_openPanels; }
    const QList<SavePanel> &savePanels() const { return m_savePanels; }
    // Counts unanswered panels of both kinds: two open and one save make 3, and 2 after one
    // chooseOpen(), while openPanels() still lists two.
    int pendingCount() const { return int(m_pendingOpen.size() + m_pendingSave.size()); }

    // An empty list (or std::nullopt) cancels. False when no such panel is open.
    bool chooseOpen(const QList<QUrl> &urls) {
        if (m_pendingOpen.isEmpty())
            return false;
        // Taken off the queue before it runs, so a callback that asks for another panel adds to a
        // consistent queue.
        auto completion = m_pendingOpen.takeFirst();
        if (completion)
            completion(urls);
        return true;
    }
    bool chooseSave(const std::optional<QUrl> &url) {
        if (m_pendingSave.isEmpty())
            return false;
        auto completion = m_pendingSave.takeFirst();
        if (completion)
            completion(url);
        return true;
    }

private:
    QList<OpenPanel> m_openPanels;
    QList<SavePanel> m_savePanels;
    QList<std::function<void(QList<QUrl>)>> m_pendingOpen;
    QList<std::function<void(std::optional<QUrl>)>> m_pendingSave;
};

} // namespace Platform
