#pragma once

namespace Platform {

// Everything the web engine needs before the QApplication exists; called first in every main()
// that shows or prints pages, tests included. Safe to call more than once.
void prepareWebEngine();

} // namespace Platform
