#!/usr/bin/env bash
# Installs what is missing, builds Corvane and runs the whole test suite under CTest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"
corvane_install_deps
corvane_build
build_dir="${CORVANE_BUILD_DIR:-$CORVANE_ROOT/build}"
cd "$build_dir"
ctest --output-on-failure --timeout 600 -j "${CORVANE_TEST_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}" "$@"
