#pragma once

// cmark-gfm's syntax extensions (table, strikethrough, tasklist, …), registered once per process.
// Below both the parser and the node view, which looks its task-list extension up.
class MarkdownExtensions {
public:
    // Safe from any thread; the library's own guard is a plain flag.
    static void ensureRegistered();
};
