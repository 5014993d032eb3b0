/*
 * Builds the errors of PDF rendering through one factory per case, so that only asyncContentFailed
 * can carry messages from the page. The description is put together once, at construction, and
 * handed to the base class.
 */
#include "pdf/PDFExportError.h"

// The base class is initialised before the members, so describe still reads the full list before
// it is moved into m_errors.
PDFExportError::PDFExportError(Case errorCase, QStringList errors)
    : CorvaneError(describe(errorCase, errors)), m_case(errorCase), m_errors(std::move(errors)) {}

PDFExportError PDFExportError::asyncContentFailed(QStringList errors) {
    return PDFExportError(Case::asyncContentFailed, std::move(errors));
}
PDFExportError PDFExportError::navigationFailed() { return PDFExportError(Case::navigationFailed, {}); }
PDFExportError PDFExportError::renderTimedOut() { return PDFExportError(Case::renderTimedOut, {}); }
PDFExportError PDFExportError::printFailed() { return PDFExportError(Case::printFailed, {}); }
PDFExportError PDFExportError::invalidPDF() { return PDFExportError(Case::invalidPDF, {}); }

QString PDFExportError::describe(Case errorCase, const QStringList &errors) {
    switch (errorCase) {
    case Case::asyncContentFailed:
        // The messages "a" and "b" end the sentence as "a, b.".
        return QStringLiteral("PDF export stopped because rendering failed: ") + errors.join(QStringLiteral(", ")) +
               QStringLiteral(".");
    case Case::navigationFailed:
        return QStringLiteral("The document could not be loaded for PDF export.");
    case Case::renderTimedOut:
        return QStringLiteral("The document did not finish rendering before the PDF timeout.");
    case Case::printFailed:
        return QStringLiteral("The PDF print operation failed.");
    case Case::invalidPDF:
        return QStringLiteral("The generated file was not a valid PDF document.");
    }
    // Reached only by a value outside the enum; without a default label, compilers can warn about
    // a case that is not handled.
    return {};
}
