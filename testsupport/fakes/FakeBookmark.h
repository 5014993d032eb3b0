#pragma once

#include "foundation/Bookmark.h"

#include <QHash>

namespace Platform {

// The real bookmarks, with every start and stop of access counted per file, so a test can check
// that each start is balanced by a stop.
class FakeBookmark final : public Bookmark {
public:
    bool startAccessing(const QUrl &file) override {
        ++m_started[file];
        return Bookmark::startAccessing(file);
    }
    void stopAccessing(const QUrl &file) override { ++m_stopped[file]; }

    int started(const QUrl &file) const { return m_started.value(file); }
    int stopped(const QUrl &file) const { return m_stopped.value(file); }
    // True when every file's starts equal its stops.
    bool balanced() const {
        for (auto it = m_started.cbegin(); it != m_started.cend(); ++it)
            if (m_stopped.value(it.key()) != it.value())
                return false;
        for (auto it = m_stopped.cbegin(); it != m_stopped.cend(); ++it)
            if (m_started.value(it.key()) != it.value())
                return false;
        return true;
    }

private:
    QHash<QUrl, int> m_started;
    QHash<QUrl, int> m_stopped;
};

} // namespace Platform
