#!/usr/bin/env bash
# Installs what building and testing Corvane needs on Debian 12: the system packages that are
# missing (apt) and the pinned page scripts and fonts (npm ci from the committed lock file).
# Sourced by run.sh and test.sh; safe to run again, it only installs what is absent.
set -euo pipefail

CORVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

CORVANE_PACKAGES=(
  cmake ninja-build g++ pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools qt6-pdf-dev qt6-svg-dev
  libqt6webenginecore6-bin libqt6opengl6-dev libgl-dev libxkbcommon-dev
  qcoro-qt6-dev libcmark-gfm-dev libcmark-gfm-extensions-dev cmark-gfm libqpdf-dev
  libgtest-dev libgmock-dev googletest
  qpdf poppler-utils pandoc unzip xvfb xauth xdotool ripgrep python3 libxml2-utils
  fonts-dejavu-core libreoffice-writer-nogui shared-mime-info
)

corvane_missing_packages() {
  local missing=()
  for p in "${CORVANE_PACKAGES[@]}"; do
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

corvane_install_deps() {
  local missing
  missing="$(corvane_missing_packages)"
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

corvane_build() {
  local build_dir="${CORVANE_BUILD_DIR:-$CORVANE_ROOT/build}"
  local build_type="${CORVANE_BUILD_TYPE:-RelWithDebInfo}"
  cmake -S "$CORVANE_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type"
  cmake --build "$build_dir" --parallel "${CORVANE_JOBS:-$(nproc)}"
}
