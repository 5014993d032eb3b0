#!/usr/bin/env python3
"""Checks that process-wide objects (`X::shared()`, `X::standard()`) are reached only where they
are allowed below: in the wiring that builds the standard services and hands them down, and where
the product's own design names the shared object. Everything else takes its services as
constructor parameters.

Definitions of such functions are not calls; comments are skipped; test and benchmark folders may
reach anything. An allowed entry that nothing uses any more is refused too, so the list only
shrinks with the code.

Usage: scripts/check-process-wide.py [SOURCE_ROOT]
"""
import os
import re
import sys

SOURCE_FOLDERS = ["Corvane", "NubrellKestoKit", "NubrellCore", "Platform", "QuickLookExtension"]
SKIPPED_FOLDERS = {"tests", "bench", "testsupport", "build", "node_modules", ".deps", ".git", "Resources"}

# (file or folder, the object reached, why it may). An object is the name before ::shared() or
# ::standard(), as written at the call.
ALLOWED = [
    # The wiring: the program, the application and the window controllers' standard environments
    # build the standard services and hand them to what they make.
    ("Corvane/app/main.cpp", "*", "the program's wiring"),
    ("QuickLookExtension/main.cpp", "*", "the previewer's wiring"),
    ("Corvane/app/NubrellApp.cpp", "Platform::UserDefaults", "the application's standard services"),
    ("Corvane/app/NubrellApp.cpp", "Platform::Alerts", "the application's standard services"),
    ("Corvane/app/NubrellApp.cpp", "Platform::ExternalUrlOpener", "the application's standard services"),
    ("Corvane/app/NubrellApp.cpp", "Platform::RevealInFileManager", "the application's standard services"),
    ("Corvane/document/MarkdownPreviewWindowController.cpp", "*", "the document windows' standard environment"),
    ("Corvane/OfficialWorkspaceUI/KnowledgeWorkspaceWindowController.cpp", "*",
     "the workspace window's standard environment"),
    ("NubrellKestoKit/bootstrap/OfficialFeatureBootstrap.cpp", "Platform::UserDefaults",
     "the bootstrap makes the workspace manager over the standard user defaults"),
    ("NubrellKestoKit/bootstrap/OfficialFeatureBootstrap.cpp", "Platform::Bookmark",
     "the bootstrap hands the workspace manager its bookmarks"),
    # The shared objects over the standard services they are made with.
    ("Corvane/recents/RecentMarkdownStore.cpp", "Platform::UserDefaults", "the shared store is over the standard defaults"),
    ("Corvane/recents/RecentMarkdownStore.cpp", "Platform::Bookmark", "the shared store's bookmarks"),
    ("Corvane/app/ScratchpadHotKeyManager.cpp", "Platform::UserDefaults", "the shared manager's settings"),
    ("Platform/desktop/RevealInFileManager.cpp", "ExternalUrlOpener", "the standard revealer opens folders with the standard opener"),
    # Shared objects the product names where they are reached.
    ("Corvane/app/NubrellApp.cpp", "RecentMarkdownStore", "the recent-files menu is over the shared store"),
    ("Corvane/app/NubrellApp.cpp", "KnowledgeWorkspaceWindowController", "Open Workspace… shows the shared controller"),
    ("Corvane/app/NubrellApp.cpp", "CorvaneWelcomeNavigation", "the welcome scene hands the shared navigation"),
    ("Corvane/app/MainMenu.cpp", "OptionalFeatureServices", "the Workspace menu shows while the features exist"),
    ("Corvane/settings/GeneralSettingsView.cpp", "CorvaneWelcomeNavigation", "Troubleshoot Quick Look… asks for help"),
    ("NubrellKestoKit/themesettings/OfficialOptionalFeaturesSettingsView.cpp", "OptionalFeatureServices",
     "the theme section reads the features as they are"),
    # One per process by nature: the application's appearance (every paint asks it, widgets
    # repaint on its change), the desktop's light or dark setting, the web engine's profile.
    ("Corvane", "CorvaneAppearance", "the application's appearance"),
    ("Corvane/appearance", "Platform::SystemAppearance", "the desktop's appearance"),
    ("NubrellKestoKit/themesettings/SettingsErrorLine.cpp", "Platform::SystemAppearance", "the desktop's appearance"),
    ("Platform/web/HardenedPage.cpp", "PageProfile", "every page shares the one off-the-record profile"),
]

CALL = re.compile(r"((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)::(shared|standard)\(\)")
# A definition starts its line with the return type and opens its body after the name.
DEFINITION = re.compile(r"^\S.*?\b((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)::(shared|standard)\(\)\s*(const\s*)?\{")


def allowing(relative, name):
    """The index of the first entry that allows the reach, or None."""
    for index, (place, obj, _) in enumerate(ALLOWED):
        inside = relative == place or relative.startswith(place + "/")
        if inside and obj in ("*", name):
            return index
    return None


def code_of(line):
    return line.split("//", 1)[0]


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    failures = []
    used = set()
    files = 0
    for folder in SOURCE_FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames[:] = sorted(d for d in dirnames if d not in SKIPPED_FOLDERS)
            for filename in sorted(filenames):
                if not filename.endswith((".cpp", ".h")):
                    continue
                files += 1
                path = os.path.join(dirpath, filename)
                relative = os.path.relpath(path, root)
                with open(path, encoding="utf-8") as source:
                    for number, line in enumerate(source, 1):
                        code = code_of(line)
                        definition = DEFINITION.match(code)
                        for match in CALL.finditer(code):
                            if definition and match.start() == definition.start(1):
                                continue
                            name = match.group(1)
                            entry = allowing(relative, name)
                            if entry is not None:
                                used.add(entry)
                            else:
                                failures.append(f"{relative}:{number}: {name}::{match.group(2)}() reached here; "
                                                "take it as a constructor parameter from the wiring")
    for index, (place, obj, why) in enumerate(ALLOWED):
        if index not in used:
            failures.append(f"allowed entry ({place}, {obj}: {why}) is no longer used; remove it")
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        print(f"check-process-wide: {len(failures)} problem(s) with the reaches of process-wide objects", file=sys.stderr)
        return 1
    print(f"check-process-wide: {files} files reach process-wide objects only where allowed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
