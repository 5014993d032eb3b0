#pragma once

namespace Platform {

// Everything the web engine needs before the QApplication exists; called first in every main()
// that shows or prints pages, tests included: the print flags, WebRTC kept off UDP, shared GL
// contexts, the "corvane-page" scheme, Linux accessibility and quiet start-up logging. Safe to
// call more than once.
void prepareWebEngine();

// Turns on the engine's Linux accessibility (QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY=1) unless the
// user set that variable: without it a screen reader finds an empty page.
void enableWebEngineAccessibility();

// Silences the engine's informational start-up report (about 25 lines on every start). Rules in
// the user's QT_LOGGING_RULES are applied after these, so a user can still ask for it.
void quietWebEngineLogging();

} // namespace Platform
