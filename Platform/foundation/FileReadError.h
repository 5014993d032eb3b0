#pragma once

#include "foundation/CorvaneError.h"

namespace Platform {

// Why a file could not be read as text.
class FileReadError : public CorvaneError {
public:
    enum class Kind { notFound, notRegularFile, unreadable, tooLarge, notUTF8 };
    FileReadError(Kind kind, const QString &path);
    ~FileReadError() override;
    Kind kind() const { return m_kind; }
    const QString &path() const { return m_path; }

private:
    Kind m_kind;
    QString m_path;
};

} // namespace Platform
