#pragma once

#include "foundation/CorvaneError.h"

namespace Platform {

// A file could not be written; the description names the file and the system's reason.
class FileWriteError : public CorvaneError {
public:
    FileWriteError(const QString &path, const QString &reason);
    ~FileWriteError() override;
    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

} // namespace Platform
