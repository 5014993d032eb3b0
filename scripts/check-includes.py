#!/usr/bin/env python3
"""Checks the allowed include directions between the parts of the code, and that no files
include each other in a cycle.

Each part may include its own headers and those of the parts listed for it below; the foundation
and the rendering core include from Qt only QtCore (the foundation QtConcurrent too). The
application's features include each other in one direction only (APP_FEATURES). Test and
benchmark folders may include anything.

Each module's include path is its own root (Corvane/, NubrellKestoKit/, NubrellCore/, Platform/,
QuickLookExtension/, testsupport/), so an include line names the folder it reaches
("document/DocumentModel.h", "pdf/PdfComposer.h") and the part is read from that folder. A header
of a folder written by its bare name is refused; headers at a module's root
(NubrellCore/MarkdownDocument.h) have no folder to name.

Usage: scripts/check-includes.py [SOURCE_ROOT]
"""
import os
import re
import sys

FOUNDATION = "Platform/foundation"
# Part → the other parts it may include. Parts are folders; a folder's subfolders are parts of
# their own unless listed here.
ALLOWED = {
    FOUNDATION: set(),
    "Platform/web": {FOUNDATION},
    "Platform/pdf": {FOUNDATION, "Platform/web"},
    "Platform/richtext": {FOUNDATION},
    "Platform/desktop": {FOUNDATION},
    "Platform/app": {FOUNDATION, "Platform/web", "Platform/desktop"},
    "NubrellCore": {FOUNDATION},
    "NubrellKestoKit": {FOUNDATION, "NubrellCore"},
    "NubrellKestoKit/themes": {FOUNDATION, "NubrellCore", "NubrellKestoKit"},
    # The optional features' settings views read the feature services of the bootstrap (which
    # installs the themes) and the application's appearance; nothing below includes them.
    "NubrellKestoKit/themesettings": {FOUNDATION, "NubrellCore", "NubrellKestoKit", "NubrellKestoKit/bootstrap",
                                      "NubrellKestoKit/themes", "Platform/app"},
    "NubrellKestoKit/workspace": {FOUNDATION, "NubrellCore", "NubrellKestoKit"},
    "NubrellKestoKit/export": {FOUNDATION, "NubrellCore", "NubrellKestoKit", "Platform/richtext"},
    "NubrellKestoKit/pdf": {FOUNDATION, "NubrellCore", "NubrellKestoKit", "Platform/web", "Platform/pdf"},
    "NubrellKestoKit/bootstrap": {FOUNDATION, "NubrellCore", "NubrellKestoKit", "NubrellKestoKit/export",
                                  "NubrellKestoKit/pdf", "NubrellKestoKit/themes", "NubrellKestoKit/workspace"},
    "QuickLookExtension": {FOUNDATION, "NubrellCore", "Platform/web", "Platform/app", "Platform/desktop"},
}
# The application's feature folders may use everything below them, and the features listed for
# them here: appearance and recents at the bottom, then the PDF preview, the document windows,
# the windows built on them, and the application over all.
APP_ROOT = "Corvane"
_BASE = {"Corvane/appearance", "Corvane/recents"}
_DOCUMENTS = _BASE | {"Corvane/CorvanePDFPreview", "Corvane/document"}
APP_FEATURES = {
    "Corvane/appearance": set(),
    "Corvane/recents": {"Corvane/appearance"},
    "Corvane/CorvanePDFPreview": _BASE,
    "Corvane/document": _BASE | {"Corvane/CorvanePDFPreview"},
    "Corvane/welcome": _DOCUMENTS,
    # The General pane starts the welcome window's help.
    "Corvane/settings": _DOCUMENTS | {"Corvane/welcome"},
    "Corvane/OfficialWorkspaceUI": _DOCUMENTS,
    "Corvane/app": _DOCUMENTS | {"Corvane/welcome", "Corvane/settings", "Corvane/OfficialWorkspaceUI"},
}
APP_BELOW = {FOUNDATION, "Platform/web", "Platform/pdf", "Platform/richtext", "Platform/desktop", "Platform/app",
             "NubrellCore", "NubrellKestoKit", "NubrellKestoKit/bootstrap", "NubrellKestoKit/export",
             "NubrellKestoKit/pdf", "NubrellKestoKit/themes", "NubrellKestoKit/themesettings",
             "NubrellKestoKit/workspace"}
# Knots untied once, kept untied: (the including part, or one file, that may not include a
# header, or any header of a part) and why.
FORBIDDEN = [
    ("Corvane/settings", "Corvane/app", "the application includes the settings, never the reverse"),
    ("Corvane/OfficialWorkspaceUI", "Corvane/CorvanePDFPreview", "shared widgets live in Corvane/appearance"),
    ("Corvane/CorvanePDFPreview", "Corvane/OfficialWorkspaceUI", "shared widgets live in Corvane/appearance"),
    ("NubrellCore/MarkdownNode.h", "MarkdownDocument.h", "the document includes its nodes, never the reverse"),
    ("NubrellCore/MarkdownNode.cpp", "MarkdownDocument.h", "the document includes its nodes, never the reverse"),
    (None, "SystemImageIconEngine.h", "the icon engine is private to SystemImage.cpp"),
    ("Corvane/document/DocumentLinkPolicy.cpp", "MarkdownPreviewWindowController.h",
     "the window controller decides links through the policy, never the reverse"),
]
# Only QtCore from Qt: these parts run without a GUI. The foundation's background work also
# uses QtConcurrent, which needs nothing else.
QT_CORE_ONLY = {FOUNDATION, "NubrellCore"}
QT_NON_GUI = {FOUNDATION: {"QtCore", "QtConcurrent"}}
QT_INCLUDE_ROOTS = ["/usr/include/x86_64-linux-gnu/qt6", "/usr/include/qt6"]
# The include roots: a quoted include names a path below one of them.
MODULE_ROOTS = ["Corvane", "NubrellKestoKit", "NubrellCore", "Platform", "QuickLookExtension", "testsupport"]
SKIPPED_FOLDERS = {"tests", "bench", "testsupport", "build", "node_modules", ".deps", ".git", "Resources"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def part_of(relative_dir):
    """The part a folder belongs to, or None for folders that are not checked."""
    pieces = relative_dir.split("/")
    if any(p in SKIPPED_FOLDERS for p in pieces):
        return None
    if pieces[0] == APP_ROOT:
        return "/".join(pieces[:2]) if len(pieces) > 1 else None
    while pieces:
        candidate = "/".join(pieces)
        if candidate in ALLOWED:
            return candidate
        pieces.pop()
    return None


def qt_modules():
    modules = {}
    for root in QT_INCLUDE_ROOTS:
        if not os.path.isdir(root):
            continue
        for module in os.listdir(root):
            folder = os.path.join(root, module)
            if module.startswith("Qt") and os.path.isdir(folder):
                for header in os.listdir(folder):
                    modules.setdefault(header, module)
    return modules


def cycles(includes):
    """One problem per include cycle between files, each named by the files in it."""
    found = []
    state = {}
    stack = []

    def visit(path):
        state[path] = "open"
        stack.append(path)
        for target in includes.get(path, []):
            if state.get(target) == "open":
                loop = stack[stack.index(target):] + [target]
                found.append("include cycle: " + " -> ".join(loop))
            elif target not in state:
                visit(target)
        stack.pop()
        state[path] = "done"

    for path in sorted(includes):
        if path not in state:
            visit(path)
    return found


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    owners = {}
    sources = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIPPED_FOLDERS]
        relative = os.path.relpath(folder, root)
        part = part_of(relative) if relative != "." else None
        if part is None:
            continue
        for name in files:
            if name.endswith((".h", ".cpp")):
                owners.setdefault(name, part)
                sources.append((part, os.path.join(relative, name)))
    modules = qt_modules()
    problems = []
    paths = {}
    for _, path in sources:
        paths.setdefault(os.path.basename(path), path)
    known = {path for _, path in sources}
    includes = {}
    for part, path in sorted(sources):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for match in INCLUDE.finditer(text):
            quote, name = match.groups()
            line = text.count("\n", 0, match.start()) + 1
            header = os.path.basename(name)
            if quote == '"':
                target = next((os.path.normpath(os.path.join(r, name)) for r in MODULE_ROOTS
                               if os.path.isfile(os.path.join(root, r, name))), None)
                owner = part_of(os.path.dirname(target)) if target else None
                for source, forbidden, why in FORBIDDEN:
                    if source in (None, part, path) and forbidden in (header, owner):
                        problems.append(f"{path}:{line}: may not include {name}: {why}")
                if target is None:
                    if header in paths:
                        written = paths[header].split("/", 1)[1]
                        problems.append(f"{path}:{line}: \"{name}\" names no folder: write \"{written}\"")
                    continue
                if target != path and target in known:
                    includes.setdefault(path, []).append(target)
                if owner is None or owner == part:
                    continue
                if part.startswith(APP_ROOT + "/"):
                    allowed = owner in APP_BELOW or owner in APP_FEATURES.get(part, set())
                else:
                    allowed = owner in ALLOWED[part]
                if not allowed:
                    problems.append(f"{path}:{line}: {part} may not include {name} ({owner})")
            elif part in QT_CORE_ONLY:
                module = modules.get(name.split("/")[0] if "/" in name else name)
                if "/" in name and name.split("/")[0].startswith("Qt"):
                    module = name.split("/")[0]
                if module and module not in QT_NON_GUI.get(part, {"QtCore"}):
                    problems.append(f"{path}:{line}: {part} includes only QtCore from Qt, not <{name}> ({module})")
    problems.extend(cycles(includes))
    if problems:
        print("check-includes: includes against the allowed directions:", file=sys.stderr)
        for problem in problems:
            print("  " + problem, file=sys.stderr)
        return 1
    print(f"check-includes: {len(sources)} files include only what their part may use")
    return 0


if __name__ == "__main__":
    sys.exit(main())
