#!/usr/bin/env bash
# Installs what building and running Corvane needs on Debian 12 (and, for test.sh, the test
# tools): the system packages that are missing (apt) and the pinned page scripts and fonts (npm ci
# from the committed lock file). Sourced by run.sh and test.sh; safe to run again, it only
# installs what is absent.
set -euo pipefail

CORVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Building and running: compilers and libraries, the page engine's helper process, a font and
# the MIME database the core reads.
CORVANE_PACKAGES=(
  cmake ninja-build g++ pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools qt6-pdf-dev
  libqt6webenginecore6-bin libqt6opengl6-dev libgl-dev libxkbcommon-dev
  qcoro-qt6-dev libcmark-gfm-dev libcmark-gfm-extensions-dev cmark-gfm libqpdf-dev
  fonts-dejavu-core shared-mime-info
)

# Testing: GoogleTest and the outside tools the tests read results back with.
CORVANE_TEST_PACKAGES=(
  libgtest-dev libgmock-dev googletest
  qpdf poppler-utils pandoc unzip xvfb xauth xdotool ripgrep python3 libxml2-utils
  libreoffice-writer-nogui
)

# corvane_missing_packages [test]: what is absent of the build-and-run list (and the test list).
corvane_missing_packages() {
  local missing=()
  local wanted=("${CORVANE_PACKAGES[@]}")
  if [ "${1:-}" = test ]; then
    wanted+=("${CORVANE_TEST_PACKAGES[@]}")
  fi
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  # Node.js may come from elsewhere than Debian (its npm then conflicts with Debian's): take
  # Debian's only when no node and npm are on the PATH.
  if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    missing+=(nodejs npm)
  fi
  echo "${missing[@]:-}"
}

# corvane_install_deps [test]
corvane_install_deps() {
  local missing
  missing="$(corvane_missing_packages "${1:-}")"
  if [ -n "$missing" ]; then
    echo "Installing missing Debian packages: $missing"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
      -o DPkg::Lock::Timeout=600 $missing
  fi
  # The lock file pins every page library; reinstall only when it changed since the last install.
  local stamp="$CORVANE_ROOT/node_modules/.corvane-lock-stamp"
  if [ ! -f "$stamp" ] || ! cmp -s "$CORVANE_ROOT/package-lock.json" "$stamp"; then
    (cd "$CORVANE_ROOT" && npm ci --ignore-scripts --no-audit --no-fund)
    cp "$CORVANE_ROOT/package-lock.json" "$stamp"
  fi
}

# corvane_build [cmake options...]
corvane_build() {
  local build_dir="${CORVANE_BUILD_DIR:-$CORVANE_ROOT/build}"
  local build_type="${CORVANE_BUILD_TYPE:-RelWithDebInfo}"
  cmake -S "$CORVANE_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "$@"
  cmake --build "$build_dir" --parallel "${CORVANE_JOBS:-$(nproc)}"
}
