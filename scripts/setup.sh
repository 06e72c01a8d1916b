# shellcheck shell=bash
# Shared set-up for ./run and ./test: install what is missing, then configure and build.
# Sourced, not run: it defines functions only.

ptrevok_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The packages the program needs to build are debian/control's Build-Depends, the one list of
# them; ptrevok_install_build_deps installs them. What the suites, the benchmarks and the
# end-to-end tests need besides: the terminal presenter is driven in tmux, a display no window
# can open on is Xvfb's, the include check is Python, the fuzz targets need clang; the package is
# checked with the desktop's and Debian's own tools (devscripts brings hardening-check); the
# window's bench scripts watch the display's damage, type with xdotool and count connections
# with strace, its tests type through XTEST (libxtst6), and the terminal's find what a pane started with
# pgrep. The window's voice is heard through a speech-dispatcher of the test's own (with
# libspeechd2), told that a screen reader runs by AT-SPI's bus launcher on a private session bus
# (dbus-daemon), whose switch gdbus sets.
# shellcheck disable=SC2034  # read by ./test
ptrevok_test_packages=(libgtest-dev libbenchmark-dev tmux xvfb openbox python3 clang
  libclang-rt-14-dev desktop-file-utils appstream mandoc lintian devscripts file shellcheck
  libxdamage-dev libxtst6 xdotool strace procps speech-dispatcher libspeechd2 at-spi2-core
  dbus-daemon libglib2.0-bin)
# What configuring build/ needs besides Build-Depends: ./run and ./test share that tree, with the
# tests on, so that neither rebuilds what the other built.
ptrevok_configure_packages=(libgtest-dev libbenchmark-dev ninja-build)
# build/'s options, the same for ./run and ./test.
# shellcheck disable=SC2034  # read by ./run and ./test
ptrevok_native_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DPTREVOK_WERROR=ON)
# The web build and the page's tests in a real browser: the three engines schools run (Firefox
# is driven over WebDriver BiDi, WebKitGTK through its WebDriver under Xvfb), and a sound server
# whose null output gives every engine a running audio clock. Terser shrinks the page's script.
# The page is also heard through Orca, which speaks through speech-dispatcher (its pulse plugin
# for the null sink) over the accessibility bus (at-spi2-core) on a session bus of the test's own
# (dbus); `script` (util-linux) gives Orca's debug output a terminal.
ptrevok_web_packages=(emscripten nodejs node-terser chromium gzip firefox-esr webkit2gtk-driver pulseaudio
  pulseaudio-utils orca speech-dispatcher speech-dispatcher-audio-plugins at-spi2-core dbus util-linux)
# Some builds of Node bring npm with them; Debian's own package otherwise.
command -v npm >/dev/null 2>&1 || ptrevok_web_packages+=(npm)

ptrevok_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]}"
}

# ptrevok_apt WHAT APT-GET-ARGUMENTS...: as root, runs apt-get with them; as another user, prints
# the line to run (with sudo, or su -c where there is no sudo) and fails.
ptrevok_apt() {
  local what=$1
  shift
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing $what"
    # Another install may hold dpkg's lock (two checkouts set up at once): wait for it. An
    # install that would remove a package the machine has is refused (--no-remove), whatever
    # it was asked for.
    # shellcheck disable=SC2015  # either step failing is the one failure said below
    apt-get -o DPkg::Lock::Timeout=900 update -qq &&
      DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -y -qq --no-remove "$@" >/dev/null ||
      { echo "apt-get could not install $what" >&2; return 1; }
  else
    echo "Missing packages ($what). Install them with:" >&2
    if command -v sudo >/dev/null; then
      echo "  sudo apt-get -y $*" >&2
    else
      echo "  su -c 'apt-get -y $*'" >&2
    fi
    return 1
  fi
}

# ptrevok_install_build_deps: installs debian/control's Build-Depends and build-essential, as
# `apt-get build-dep` does for a Debian source tree, and what configuring build/ needs besides.
# Once they are in, a stamp in build/ spares the next run dpkg's check until debian/control or
# the installed packages change.
ptrevok_install_build_deps() {
  local stamp=$ptrevok_root/build/ptrevok-deps-checked
  if [ "$stamp" -nt "$ptrevok_root/debian/control" ] && [ "$stamp" -nt /var/lib/dpkg/status ]; then
    return 0
  fi
  if [ -n "$(ptrevok_missing build-essential)" ] ||
    ! dpkg-checkbuilddeps "$ptrevok_root/debian/control" 2>/dev/null; then
    ptrevok_apt "the build dependencies in debian/control" build-dep "$ptrevok_root" || return 1
  fi
  ptrevok_install "${ptrevok_configure_packages[@]}" || return 1
  mkdir -p "$ptrevok_root/build" && : >"$stamp"
}

# ptrevok_install PACKAGE...: installs those of them that are missing.
ptrevok_install() {
  local missing
  missing=$(ptrevok_missing "$@")
  [ -z "$missing" ] && return 0
  # shellcheck disable=SC2086  # one word a package
  ptrevok_apt "$missing" install $missing
}

# ptrevok_cmake_build BUILD_DIR [cmake --build options...]: builds, hiding the progress lines
# (make's and Ninja's); its status is the build's own, so a compile error fails every script that
# builds.
ptrevok_cmake_build() {
  local dir=$1
  shift
  local quiet=()
  grep -qx 'CMAKE_GENERATOR:INTERNAL=Unix Makefiles' "$dir/CMakeCache.txt" 2>/dev/null &&
    quiet=(-- --no-print-directory)
  (
    set -o pipefail
    # pipefail gives the build's own status; `|| true` is only for grep finding no line to keep.
    cmake --build "$dir" -j "$(nproc)" "$@" "${quiet[@]}" |
      { grep -v -E '^(\[ *[0-9]+%\]|\[[0-9]+/[0-9]+\] |ninja: no work to do)' || true; }
  )
}

# The generator: Ninja where it is installed (its no-op build takes a tenth of make's).
ptrevok_generator() {
  if command -v ninja >/dev/null 2>&1; then echo Ninja; else echo "Unix Makefiles"; fi
}

# ptrevok_build DIR [cmake options...]: configures when DIR is new or the options changed since
# the last configure, then builds incrementally. PTREVOK_TARGET, when set, builds only that target.
# A tree made by another generator is configured afresh, since cmake refuses to switch.
ptrevok_build() {
  local dir=$1
  shift
  local tree=$ptrevok_root/$dir generator
  generator=$(ptrevok_generator)
  local stamp="$tree/ptrevok-options"
  if [ -f "$tree/CMakeCache.txt" ] &&
    ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$tree/CMakeCache.txt"; then
    rm -rf "$tree/CMakeCache.txt" "$tree/CMakeFiles" "$stamp"
  fi
  if [ ! -f "$tree/CMakeCache.txt" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$*" ]; then
    cmake -S "$ptrevok_root" -B "$tree" -G "$generator" "$@" >/dev/null || return 1
    echo "$*" >"$stamp"
  fi
  ptrevok_cmake_build "$tree" ${PTREVOK_TARGET:+--target "$PTREVOK_TARGET"}
}

# ptrevok_fingerprint PATHSPEC... -- PACKAGE...: a fingerprint of what a stage depends on: the
# checkout's files under PATHSPEC as git sees them (tracked or new, not ignored, as
# scripts/check_install.sh copies them), and the installed PACKAGEs with all they depend on (not
# the machine's other packages, which another user's install changes). Outside git, a figure
# that never repeats.
ptrevok_fingerprint() {
  git -C "$ptrevok_root" rev-parse --is-inside-work-tree >/dev/null 2>&1 || { date +%s%N; return; }
  local paths=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    paths+=("$1")
    shift
  done
  shift
  {
    (cd "$ptrevok_root" && git ls-files -z --cached --others --exclude-standard -- "${paths[@]}" |
      xargs -0 -r sha1sum 2>/dev/null)
    python3 "$ptrevok_root/scripts/installed_closure.py" "$@"
  } | sha1sum | cut -d' ' -f1
}

# What the package is built and checked from: the whole checkout, and Build-Depends with the
# tools the check runs (the package itself, which the check installs and purges, is not among
# them). The arm64 cross build's libraries are Build-Depends of another architecture.
ptrevok_package_fingerprint() {
  ptrevok_fingerprint . -- --build-depends "$ptrevok_root/debian/control" build-essential \
    crossbuild-essential-arm64 lintian devscripts tmux python3 file desktop-file-utils appstream \
    mandoc apt dpkg
}

# What the page's stage is built and tested from: the layers and platforms the page compiles,
# the native rasteriser that writes its expected frames, the page's own files and test, the
# scripts that build and run them; the compiler, Node and the engines; and which engines and
# cases were asked for.
ptrevok_page_fingerprint() {
  {
    echo "${PTREVOK_ENGINES:-} ${PTREVOK_CASES:-}"
    ptrevok_fingerprint CMakeLists.txt cmake tools console program screens drills flow \
      platform/clock platform/ega platform/audio platform/screen_text platform/browser web tests/browser tests/support \
      scripts/setup.sh scripts/web_build.sh scripts/browser_test.sh scripts/orca_test.sh -- \
      "${ptrevok_web_packages[@]}" xvfb openbox xdotool cmake ninja-build g++
  } | sha1sum | cut -d' ' -f1
}

# ptrevok_as_owner COMMAND...: as root in a checkout that belongs to someone else (`sudo ./run`),
# go on as that owner once the packages are in, so the build trees and the configuration file
# stay the owner's and the owner's next ./run works. Trees an earlier root run left are given back.
ptrevok_as_owner() {
  [ "$(id -u)" -eq 0 ] || return 0
  local owner
  owner=$(stat -c %U "$ptrevok_root")
  [ "$owner" != root ] || return 0
  local left
  for left in "$ptrevok_root"/build "$ptrevok_root"/build-* "$ptrevok_root/tests/browser/node_modules" \
    "$PWD/PTREVOK.CFG"; do
    [ -e "$left" ] && [ "$(stat -c %U "$left")" = root ] && chown -R "$owner:" "$left"
  done
  exec runuser -u "$owner" -- "$@"
}
