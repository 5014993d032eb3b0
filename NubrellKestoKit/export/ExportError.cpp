/*
 * Builds the HTML export's error, putting the kind's number into the generic description text.
 */
#include "ExportError.h"

#include "KestoErrorDescription.h"

ExportError::ExportError(Kind kind, std::optional<QString> assetName)
    : CorvaneError(kestoGenericErrorDescription("ExportError", static_cast<int>(kind))), m_kind(kind),
      m_assetName(std::move(assetName)) {}
