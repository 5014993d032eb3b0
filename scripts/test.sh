#!/usr/bin/env bash
# Installs what is missing, builds Corvane and runs the whole test suite: the library and include
# checks, every case under CTest in a process of its own, then every test program once whole,
# shuffled, twice in a row (state one case leaves behind fails there).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
corvane_install_deps test
corvane_build
build_dir="${CORVANE_BUILD_DIR:-$CORVANE_ROOT/build}"
jobs="${CORVANE_TEST_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}"
"$CORVANE_ROOT/scripts/check-libraries.sh" "$build_dir/bin"
cd "$build_dir"
ctest --output-on-failure --timeout 600 -j "$jobs" "$@"
python3 "$CORVANE_ROOT/scripts/run-test-programs.py" "$build_dir" --jobs "$jobs" --repeat 2
