#pragma once

#include <QString>

namespace Platform {

// The running executable's folder and name, read from /proc/self/exe so it works before (or
// without) a QCoreApplication.
class ExecutablePath {
public:
    static QString directory();
    static QString fileName();
};

} // namespace Platform
