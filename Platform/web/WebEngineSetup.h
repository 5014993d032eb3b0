#pragma once

namespace Platform {

// Everything the web engine needs before the QApplication exists; called first in every main()
// that shows or prints pages, tests included: the print flags, WebRTC kept off UDP, shared GL
// contexts and the "corvane-page" scheme. Safe to call more than once.
void prepareWebEngine();

} // namespace Platform
