#pragma once

#include <QString>

class QWebEngineProfile;

namespace Platform {

// The process's one off-the-record web profile (nothing is written to disk) with the page scheme
// handler installed. It belongs to the application object, so it outlives every page.
class PageProfile {
public:
    PageProfile() = delete;
    static QWebEngineProfile *shared();
    // Keeps everything of an off-the-record profile in memory: the engine still creates an
    // (empty) storage folder under the user's data folder once a script asks for a quota-managed
    // store, so the storage path points where no folder can be made. Every page profile gets this.
    static void keepInMemory(QWebEngineProfile *profile);
    // Where keepInMemory points the storage path.
    static QString unwritableStoragePath();
};

} // namespace Platform
