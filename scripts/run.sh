#!/usr/bin/env bash
# Installs what is missing, builds Corvane and starts it, optionally with a Markdown file.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
corvane_install_deps
# The tests need GoogleTest and outside tools that running does not; build without them.
corvane_build -DBUILD_TESTING=OFF
bin="${CORVANE_BUILD_DIR:-$CORVANE_ROOT/build}/bin"
# Chromium refuses to start its sandbox as root; only then run the pages without it.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ -x "$bin/Corvane" ]; then
  exec "$bin/Corvane" "$@"
elif [ -x "$bin/CorvaneQL" ] && [ $# -ge 1 ]; then
  exec "$bin/CorvaneQL" "$1"
elif [ -x "$bin/CorvaneQL" ]; then
  echo "Corvane is built, but the application is not in this build yet." >&2
  echo "The quick previewer starts with: scripts/run.sh FILE.md" >&2
  exit 1
else
  echo "Corvane is built, but no program to start is in this build yet." >&2
  exit 1
fi
