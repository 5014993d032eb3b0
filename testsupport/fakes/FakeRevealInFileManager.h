#pragma once

#include "desktop/RevealInFileManager.h"

#include <QList>

namespace Platform {

// Records what it is asked to reveal and reaches no file manager.
class FakeRevealInFileManager final : public RevealInFileManager {
public:
    void reveal(const QList<QUrl> &files) override { m_revealed.append(files); }
    const QList<QList<QUrl>> &revealed() const { return m_revealed; }

private:
    QList<QList<QUrl>> m_revealed;
};

} // namespace Platform
