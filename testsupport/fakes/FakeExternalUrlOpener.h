#pragma once

#include "desktop/ExternalUrlOpener.h"

#include <QList>

namespace Platform {

// Records the URLs it is asked to open and opens nothing.
class FakeExternalUrlOpener final : public ExternalUrlOpener {
public:
    bool open(const QUrl &url) override {
        m_opened.append(url);
        return true;
    }
    const QList<QUrl> &opened() const { return m_opened; }

private:
    QList<QUrl> m_opened;
};

} // namespace Platform
