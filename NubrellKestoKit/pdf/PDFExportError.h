#pragma once

#include "foundation/CorvaneError.h"

#include <QString>
#include <QStringList>

// Errors of PDF rendering and of the PDF export, each with a fixed description.
class PDFExportError : public CorvaneError {
public:
    enum class Case { asyncContentFailed, navigationFailed, renderTimedOut, printFailed, invalidPDF };

    // The page reported that its scripts failed; `errors` in the page's order.
    static PDFExportError asyncContentFailed(QStringList errors);
    static PDFExportError navigationFailed();
    static PDFExportError renderTimedOut();
    static PDFExportError printFailed();
    static PDFExportError invalidPDF();

    Case errorCase() const { return m_case; }
    // The page's errors of asyncContentFailed; empty for every other case.
    const QStringList &errors() const { return m_errors; }

    friend bool operator==(const PDFExportError &a, const PDFExportError &b) {
        return a.m_case == b.m_case && a.m_errors == b.m_errors;
    }

private:
    PDFExportError(Case errorCase, QStringList errors);
    static QString describe(Case errorCase, const QStringList &errors);

    Case m_case;
    QStringList m_errors;
};
