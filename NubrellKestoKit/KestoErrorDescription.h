#pragma once

#include <QString>

// The generic text shown for the feature library's errors that have no description of their own:
// "The operation couldn’t be completed. (NubrellKestoKit.<type> error <code>.)", the code being
// the case's 0-based position in its type.
QString kestoGenericErrorDescription(const char *typeName, int code);
