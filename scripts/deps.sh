#!/usr/bin/env bash
# Installs what building and running Corvane needs on Debian 12 (and, for test.sh, the test
# tools): the system packages that are missing (apt), the pinned page scripts and fonts (npm ci
# from the committed lock file) and the pinned Markdown parser's source (apt's source download,
# unpacked into .deps/). Sourced by run.sh and test.sh; safe to run again, it only installs what
# is absent.
set -euo pipefail

CORVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Building and running: compilers and libraries, the page engine's helper process, a font and
# the MIME database the core reads.
CORVANE_PACKAGES=(
  cmake ninja-build g++ pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools qt6-pdf-dev qt6-svg-dev
  libqt6webenginecore6-bin libqt6opengl6-dev libgl-dev libxkbcommon-dev
  qcoro-qt6-dev libqpdf-dev zlib1g-dev libxcb1-dev debian-archive-keyring
  fonts-dejavu-core shared-mime-info
)

# Testing: GoogleTest and the outside tools the tests read results back with.
CORVANE_TEST_PACKAGES=(
  libgtest-dev libgmock-dev googletest
  qpdf poppler-utils pandoc unzip xvfb xauth xdotool openssl ripgrep python3 libxml2-utils attr acl
  desktop-file-utils appstream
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
  corvane_fetch_cmark_gfm
  # The lock file pins every page library; reinstall only when it changed since the last install.
  local stamp="$CORVANE_ROOT/node_modules/.corvane-lock-stamp"
  if [ ! -f "$stamp" ] || ! cmp -s "$CORVANE_ROOT/package-lock.json" "$stamp"; then
    (cd "$CORVANE_ROOT" && npm ci --ignore-scripts --no-audit --no-fund)
    cp "$CORVANE_ROOT/package-lock.json" "$stamp"
  fi
}

# cmark-gfm is built from source by our CMake (cmake/CmarkGfm.cmake): Debian 12 ships 0.29.0.gfm.6,
# whose table auto-completion and inline parsing are quadratic on crafted input. The newer Debian
# release carries 0.29.0.gfm.13; its upstream tarball comes through apt's ordinary source download
# under a temporary configuration of our own (its own source list, state and cache), so nothing of
# the system's apt setup changes. apt checks the tarball against the release's signed index; the
# pinned hash below checks it is the very release we build against.
CORVANE_CMARK_GFM_VERSION="0.29.0.gfm.13"
CORVANE_CMARK_GFM_SHA256="5abc61798ebd9de5660bc076443c07abad2b8d15dbc11094a3a79644b8ad243a"
CORVANE_CMARK_GFM_SUITE="trixie"

# The Debian mirror the system's own apt configuration uses (deb822 or one-line form).
corvane_debian_mirror() {
  local f uri=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -r "$f" ] || continue
    uri="$(awk '
      /^[[:space:]]*$/ { if (u != "" && s ~ /(^|[[:space:]])(bookworm|trixie|stable|testing)([[:space:]]|$)/) { print u; exit } u=""; s="" }
      /^URIs:/ { u=$2 } /^Suites:/ { $1=""; s=$0 }
      END { if (u != "" && s ~ /(^|[[:space:]])(bookworm|trixie|stable|testing)([[:space:]]|$)/) print u }' "$f" | head -n1)"
    [ -n "$uri" ] && break
  done
  if [ -z "$uri" ]; then
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -r "$f" ] || continue
      uri="$(awk '{ sub(/\[[^]]*\]/, "") } $1=="deb" && $3 ~ /^(bookworm|trixie|stable|testing)$/ { print $2; exit }' "$f")"
      [ -n "$uri" ] && break
    done
  fi
  [ -n "$uri" ] || { echo "No Debian mirror found in the system's apt configuration" >&2; return 1; }
  echo "${uri%/}"
}

corvane_fetch_cmark_gfm() (
  set -euo pipefail
  local deps="$CORVANE_ROOT/.deps"
  local tree="$deps/cmark-gfm-$CORVANE_CMARK_GFM_VERSION"
  [ -f "$tree/.corvane-verified" ] && return 0
  local mirror work
  mirror="$(corvane_debian_mirror)"
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/download"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $CORVANE_CMARK_GFM_SUITE main" \
    >"$work/sources.list"
  local apt_options=(
    -o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache"
    -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
  )
  # apt drops privileges to _apt for downloads; let it write into our folders.
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
    chmod 755 "$work"
    chown -R _apt "$work/lists" "$work/download"
  fi
  echo "Fetching cmark-gfm $CORVANE_CMARK_GFM_VERSION source from Debian $CORVANE_CMARK_GFM_SUITE"
  apt-get "${apt_options[@]}" -qq update
  (cd "$work/download" && apt-get "${apt_options[@]}" -q source --download-only --tar-only cmark-gfm)
  local tarball="$work/download/cmark-gfm_${CORVANE_CMARK_GFM_VERSION}.orig.tar.gz"
  [ -f "$tarball" ] || { echo "cmark-gfm source tarball not downloaded" >&2; return 1; }
  echo "$CORVANE_CMARK_GFM_SHA256  $tarball" | sha256sum -c --quiet - \
    || { echo "cmark-gfm source tarball has an unexpected checksum" >&2; return 1; }
  rm -rf "$tree"
  mkdir -p "$deps"
  tar -xzf "$tarball" -C "$deps" --no-same-owner
  grep -q '^set(PROJECT_VERSION_GFM 13)' "$tree/CMakeLists.txt" \
    || { echo "unpacked cmark-gfm is not $CORVANE_CMARK_GFM_VERSION" >&2; return 1; }
  touch "$tree/.corvane-verified"
)

# corvane_build [cmake options...]
corvane_build() {
  local build_dir="${CORVANE_BUILD_DIR:-$CORVANE_ROOT/build}"
  local build_type="${CORVANE_BUILD_TYPE:-RelWithDebInfo}"
  cmake -S "$CORVANE_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "$@"
  cmake --build "$build_dir" --parallel "${CORVANE_JOBS:-$(nproc)}"
}
