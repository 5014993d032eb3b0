#!/usr/bin/env bash
# Installs what is missing, builds Corvane and runs the whole test suite: the library, include and
# process-wide object checks, every case under CTest in a process of its own, then every test
# program once whole, shuffled, twice in a row (state one case leaves behind fails there).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
corvane_install_deps test
# In CI a warning is an error; elsewhere it stays a warning (set each time, since the cache keeps it).
if [ "${CI:-}" = true ]; then
  corvane_build -DCORVANE_WARNINGS_AS_ERRORS=ON
else
  corvane_build -DCORVANE_WARNINGS_AS_ERRORS=OFF
fi
build_dir="${CORVANE_BUILD_DIR:-$CORVANE_ROOT/build}"
jobs="${CORVANE_TEST_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}"
python3 "$CORVANE_ROOT/scripts/check-includes.py" "$CORVANE_ROOT"
python3 "$CORVANE_ROOT/scripts/check-process-wide.py" "$CORVANE_ROOT"
"$CORVANE_ROOT/scripts/check-libraries.sh" "$build_dir/bin"
cd "$build_dir"
ctest --output-on-failure --timeout 600 -j "$jobs" "$@"
python3 "$CORVANE_ROOT/scripts/run-test-programs.py" "$build_dir" --jobs "$jobs" --repeat 2
