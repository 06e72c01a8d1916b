#!/usr/bin/env bash
# A packager's build, installed and packed: a Release build without tests, with Debian's
# compiler flags and warnings as errors, installed under DESTDIR; then the installed program
# started from another directory (in a terminal, and with its window module), the desktop
# entry, metadata and manual page validated, the .deb made and checked by lintian.
# Usage: scripts/check_install.sh   (needs tmux, python3, desktop-file-utils, appstream, mandoc,
#        dpkg-dev, file and lintian; ./test installs them)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d --tmpdir ptrevok-install-XXXXXX)
socket=$work/tmux.socket
app=
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null
  [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "check_install: $*" >&2
  failures=$((failures + 1))
}
# until_true SECONDS COMMAND...: polls COMMAND until it succeeds or the time is up.
until_true() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.05
  done
}

build=$work/build
destdir=$work/root
flags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPTREVOK_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; echo "check_install: configure failed" >&2; exit 1; }
cmake --build "$build" -j "$(nproc)" >"$work/build.log" 2>&1 ||
  { grep -E 'error|warning' "$work/build.log" >&2; echo "check_install: build failed" >&2; exit 1; }
DESTDIR=$destdir cmake --install "$build" >/dev/null || { echo "check_install: install failed" >&2; exit 1; }

# Every file where a Debian user and the desktop look for it.
usr=$destdir/usr
for file in games/ptrevok lib/games/ptrevok/ptrevok lib/games/ptrevok/libptrevok_window.so \
  share/man/man6/ptrevok.6.gz share/applications/ptrevok.desktop \
  share/metainfo/org.example.ptrevok.metainfo.xml share/icons/hicolor/scalable/apps/ptrevok.svg \
  share/icons/hicolor/32x32/apps/ptrevok.png share/icons/hicolor/256x256/apps/ptrevok.png \
  share/doc/ptrevok/README.md share/doc/ptrevok/LICENSE share/doc/ptrevok/copyright \
  share/doc/ptrevok/changelog.gz; do
  [ -e "$usr/$file" ] || fail "not installed: usr/$file"
done
[ "$(readlink "$usr/games/ptrevok")" = ../lib/games/ptrevok/ptrevok ] ||
  fail "usr/games/ptrevok is not a relative link to the program"

# In a terminal, from another directory: the title screen shows, and the configuration file is
# written where the program was started.
elsewhere=$work/elsewhere
mkdir -p "$elsewhere"
printf 'set -g status off\nset -g default-terminal tmux-256color\n' >"$work/tmux.conf"
tmux -S "$socket" -f "$work/tmux.conf" new-session -d -x 80 -y 25 -c "$elsewhere" \
  "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '$usr/games/ptrevok'"
shows_title() { tmux -S "$socket" capture-pane -p 2>/dev/null | grep -q 'P I L A  T R E V O K'; }
until_true 20 shows_title || fail "the installed program did not show its title in a terminal"
[ -f "$elsewhere/PTREVOK.CFG" ] || fail "no PTREVOK.CFG in the directory the program started in"
tmux -S "$socket" kill-server 2>/dev/null

# With a display, through the link: the window module is found beside the real program.
(cd "$elsewhere" && PTREVOK_ADAPTER=ega SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  exec "$usr/games/ptrevok" </dev/null >/dev/null 2>"$work/window.err") &
app=$!
module_mapped() { grep -q 'lib/games/ptrevok/libptrevok_window.so' "/proc/$app/maps" 2>/dev/null; }
until_true 20 module_mapped || fail "the installed program did not load its window module: $(cat "$work/window.err")"
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
app=

python3 "$root/scripts/check_icons.py" "$usr/share/icons/hicolor" || fail "icons"
desktop-file-validate "$usr/share/applications/ptrevok.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$usr/share/metainfo/org.example.ptrevok.metainfo.xml" >"$work/as.log" ||
  { cat "$work/as.log" >&2; fail "AppStream metadata"; }
lint=$(mandoc -Tlint -W all "$usr/share/man/man6/ptrevok.6.gz" 2>&1)
[ -z "$lint" ] || fail "manual page: $lint"

# The .deb: its files, its Depends, and what lintian says.
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$build"/ptrevok_*.deb 2>/dev/null | head -1)
if [ -n "$deb" ]; then
  contents=$(dpkg-deb -c "$deb")
  for file in ./usr/games/ptrevok ./usr/lib/games/ptrevok/libptrevok_window.so \
    ./usr/share/man/man6/ptrevok.6.gz ./usr/share/doc/ptrevok/copyright; do
    grep -q " $file" <<<"$contents" || fail "not in the .deb: $file"
  done
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the .deb's Section is not games"
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libncursesw6 libtinfo6 libstdc++6 libsdl2-2.0-0; do
    grep -q "$library" <<<"$depends" || fail "the .deb does not depend on $library: $depends"
  done
  lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian"; }
  echo "check_install: $(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $depends"
  grep -E '^[EW]:' "$work/lintian.log" | sed 's/^/check_install: lintian /'
else
  fail "cpack made no .deb"
fi

[ $failures -eq 0 ] && echo "check_install: installed tree and .deb are sound" || exit 1
