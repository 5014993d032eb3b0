/*
 * Runs cmark-gfm's extension registration under a once flag, so concurrent first callers wait
 * until it has finished.
 */
#include "MarkdownExtensions.h"

#include <cmark-gfm-core-extensions.h>

#include <mutex>

void MarkdownExtensions::ensureRegistered() {
    static std::once_flag once;
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}
