#pragma once

#include "foundation/CorvaneError.h"

// Why a Word document could not be made; also raised by the ZIP writer.
class DOCXExportError : public CorvaneError {
public:
    enum class Kind { invalidHTML, documentTooLarge, archiveFailed };

    explicit DOCXExportError(Kind kind);
    Kind kind() const { return m_kind; }

    friend bool operator==(const DOCXExportError &a, const DOCXExportError &b) { return a.m_kind == b.m_kind; }

private:
    Kind m_kind;
};
