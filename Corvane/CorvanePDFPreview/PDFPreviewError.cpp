/*
 * Builds the error with a message translated at creation; the constructor is private, so callers
 * use the factory.
 */
#include "CorvanePDFPreview/PDFPreviewError.h"

#include <QCoreApplication>

PDFPreviewError::PDFPreviewError(Case errorCase)
    : CorvaneError(QCoreApplication::translate("CorvanePDFPreview", "The generated PDF could not be opened.")),
      m_case(errorCase) {}

PDFPreviewError PDFPreviewError::invalidDocument() { return PDFPreviewError(Case::invalidDocument); }
