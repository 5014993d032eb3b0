/*
 * Turns a failure kind into the fixed English message handed to the base class, and keeps the
 * caller's detail apart from that message.
 */
#include "pdf/PdfCaptureError.h"

namespace Platform {

namespace {
QString describe(PdfCaptureError::Kind kind) {
    switch (kind) {
    case PdfCaptureError::Kind::printFailed:
        return QStringLiteral("The PDF print operation failed.");
    case PdfCaptureError::Kind::invalidPdf:
        return QStringLiteral("The generated file was not a valid PDF document.");
    case PdfCaptureError::Kind::invalidRange:
        return QStringLiteral("The requested part of the page is empty or outside the document.");
    }
    // Reached only for a value that is none of the enumerators; the message is then empty.
    return {};
}
} // namespace

PdfCaptureError::PdfCaptureError(Kind kind, const QString &detail)
    : CorvaneError(describe(kind)), m_kind(kind), m_detail(detail) {}

PdfCaptureError::~PdfCaptureError() = default;

} // namespace Platform
