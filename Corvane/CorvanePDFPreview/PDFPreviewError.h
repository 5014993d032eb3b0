#pragma once

#include "foundation/CorvaneError.h"

// The preview's own failure: the renderer returned bytes that make no PDF document with pages.
class PDFPreviewError : public CorvaneError {
public:
    enum class Case { invalidDocument };

    static PDFPreviewError invalidDocument();

    Case errorCase() const { return m_case; }

private:
    explicit PDFPreviewError(Case errorCase);

    Case m_case;
};
