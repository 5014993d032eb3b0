#pragma once

class QWebEngineProfile;

namespace Platform {

// The process's one off-the-record web profile (nothing is written to disk) with the page scheme
// handler installed. It belongs to the application object, so it outlives every page.
class PageProfile {
public:
    PageProfile() = delete;
    static QWebEngineProfile *shared();
};

} // namespace Platform
