# Shared set-up for ./run and ./test: install what is missing, then configure and build.
# Sourced, not run: it defines functions only.

ptrevok_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the build needs.
ptrevok_build_packages=(g++ cmake make pkg-config libncurses-dev libsdl2-dev libgtest-dev
  libbenchmark-dev console-setup-linux)
# What the end-to-end tests drive the real presenters with, and the fuzz targets' compiler.
ptrevok_test_packages=(tmux xvfb xauth python3 clang libclang-rt-14-dev)
# The web build and the page's tests in a real browser.
ptrevok_web_packages=(emscripten nodejs chromium gzip python3)
# Some builds of Node bring npm with them; Debian's own package otherwise.
command -v npm >/dev/null 2>&1 || ptrevok_web_packages+=(npm)

ptrevok_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]}"
}

ptrevok_install() {
  local missing
  missing=$(ptrevok_missing "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >/dev/null ||
      { echo "apt-get could not install: $missing" >&2; return 1; }
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y $missing" >&2
    return 1
  fi
}

# ptrevok_build DIR [cmake options...]: configure once, then build incrementally.
ptrevok_build() {
  local dir=$1
  shift
  if [ ! -f "$ptrevok_root/$dir/CMakeCache.txt" ]; then
    cmake -S "$ptrevok_root" -B "$ptrevok_root/$dir" "$@" >/dev/null || return 1
  fi
  cmake --build "$ptrevok_root/$dir" -j "$(nproc)" -- --no-print-directory | grep -v -E '^\[ *[0-9]+%\]' || true
  [ "${PIPESTATUS[0]}" -eq 0 ]
}
