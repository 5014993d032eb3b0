#pragma once

#include "desktop/ExternalUrlOpener.h"

#include <QDBusConnection>
#include <QList>
#include <QUrl>

#include <memory>
#include <optional>

namespace Platform {

// Shows files selected in the desktop's file manager: org.freedesktop.FileManager1.ShowItems over
// the session bus with the files' URIs as arguments; when no file manager answers, the folders
// holding them are opened instead (through the URL opener). Never a shell. Only local files are
// revealed; the call returns at once and reports nothing. Tests hand views a
// FakeRevealInFileManager.
class RevealInFileManager {
public:
    // Without a bus only the folder fallback is used; without an opener there is no fallback.
    explicit RevealInFileManager(std::optional<QDBusConnection> bus = std::nullopt,
                                 std::shared_ptr<ExternalUrlOpener> opener = nullptr);
    virtual ~RevealInFileManager() = default;

    virtual void reveal(const QList<QUrl> &files);

    // Over the session bus, when there is one, falling back to the standard opener.
    static std::shared_ptr<RevealInFileManager> standard();

private:
    std::optional<QDBusConnection> m_bus;
    std::shared_ptr<ExternalUrlOpener> m_opener;
};

} // namespace Platform
