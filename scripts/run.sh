#!/usr/bin/env bash
# Installs what is missing, builds Corvane and starts it, optionally with a Markdown file.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
corvane_install_deps
# Only what running needs: the tests need GoogleTest and outside tools that running does not, and
# the benchmarks are run by hand.
corvane_build -DBUILD_TESTING=OFF -DCORVANE_BUILD_BENCHMARKS=OFF
bin="${CORVANE_BUILD_DIR:-$CORVANE_ROOT/build}/bin"
# Chromium refuses to start its sandbox as root; only then run the pages without it.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec "$bin/Corvane" "$@"
