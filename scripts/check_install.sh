#!/usr/bin/env bash
# The Debian packages as a packager builds them and a user installs them: ptrevok (the program,
# for a terminal) and ptrevok-window (the window module, and SDL2 with it), which ptrevok
# recommends. The source package built in the checkout as it is (build trees and all) equals one
# built from a clean copy. dpkg-buildpackage builds the binary packages in copies of the tree in
# other directories (the checkout stays clean), at the same time: once running the test suite,
# once with nocheck, and once cross-built for arm64 where its packages can be installed: no
# compiler warning, the two native sets of .debs the same byte for byte, file times from
# debian/changelog, the arm64 program and module built for ARM aarch64. lintian --pedantic finds
# no error or warning; the packages' files are checked unpacked (icons, desktop entry, metadata,
# manual page, the README's pictures; the module in ptrevok-window only, SDL2 a dependency of
# ptrevok-window only). As root ptrevok is then installed alone with apt, as
# --no-install-recommends leaves it, and the terminal-only autopkgtest runs (a display named, the
# terminal serves and nothing of the window shows); then ptrevok-window beside it, and the other
# autopkgtests (debian/tests: the smoke test and a whole session) and the window module run from
# the installed place, the module also where there is no /proc, hardening-check passes the
# installed program and module, and a purge leaves no file of either package. As another user
# those run on the unpacked packages, and nothing is installed.
# Usage: scripts/check_install.sh   (needs debian/control's Build-Depends, lintian, devscripts,
#        tmux, python3, file, desktop-file-utils, appstream, mandoc; ./test installs them; as
#        root it installs the arm64 cross build's packages the first time)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/setup.sh"
work=$(mktemp -d --tmpdir ptrevok-package-XXXXXX)
started=$SECONDS
app=
builders=()
installed=
cleanup() {
  local builder
  for builder in "${builders[@]}"; do
    kill -- -"$builder" 2>/dev/null && wait "$builder" 2>/dev/null
  done
  [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  # Even when a check failed, the machine is left as it was found.
  [ -n "$installed" ] && DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 purge -y -qq ptrevok ptrevok-window >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
failures=0
fail() {
  echo "check_install: $*" >&2
  failures=$((failures + 1))
}
say() { echo "check_install: $*"; }
# until_true SECONDS COMMAND...: polls COMMAND until it succeeds or the time is up.
until_true() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.05
  done
}

# copy_tree DIRECTORY: the checkout's files as git sees them (tracked or new, not ignored, so no
# build trees), or the whole tree where there is no git.
copy_tree() {
  mkdir -p "$1"
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do
        [ -e "$root/$file" ] || [ -L "$root/$file" ] && printf '%s\0' "$file"
      done | tar -C "$root" -cf - --null --no-recursion -T - | tar -C "$1" -xf -
  else
    tar -C "$root" -cf - --exclude-vcs --exclude='./build*' --exclude=./obj-\* . | tar -C "$1" -xf -
  fi
}

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -SVersion)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)

# The cross build needs Debian's cross compilers and the arm64 libraries of Build-Depends. As
# root they are installed the first time (arm64 added to dpkg's architectures); where they
# cannot be, the step is skipped and says so. Only those of the nocheck profile, as the cross
# build runs no test: the tests' tools (tmux, Xvfb, openbox) for arm64 would replace the
# machine's own.
cross_ready() {
  [ -z "$(ptrevok_missing crossbuild-essential-arm64)" ] &&
    dpkg-checkbuilddeps -a arm64 -P nocheck "$root/debian/control" >/dev/null 2>&1
}
cross=
if cross_ready; then
  cross=yes
elif [ "$(id -u)" -eq 0 ]; then
  say "installing the arm64 cross compilers and libraries (the first time only)"
  { dpkg --print-foreign-architectures | grep -qx arm64 || dpkg --add-architecture arm64; } &&
    ptrevok_apt "crossbuild-essential-arm64" install crossbuild-essential-arm64 >/dev/null &&
    ptrevok_apt "the arm64 build dependencies" build-dep -a arm64 -P nocheck "$root" >/dev/null &&
    cross_ready && cross=yes
fi
[ -n "$cross" ] || say "skipped: the cross build for arm64 (crossbuild-essential-arm64 and the" \
  "arm64 build dependencies are not installed and could not be installed here)"

# The source package from the checkout as it is, and from a copy of the files git tracks or
# would add (a clean clone with the work in progress) under the checkout's own name, which
# names the tarball's top directory: the same tarball byte for byte, so no build tree, Node
# module or generated file of a used checkout gets in.
sources=$work/sources
tarball=ptrevok_${version}.tar.xz
mkdir -p "$sources/used"
(cd "$sources/used" && dpkg-source -b "$root" >"$sources/used.log" 2>&1) ||
  { cat "$sources/used.log" >&2; fail "dpkg-source -b in the checkout"; }
copy_tree "$sources/clean/$(basename "$root")"
(cd "$sources/clean" && dpkg-source -b "$(basename "$root")" >"$sources/clean.log" 2>&1) ||
  { cat "$sources/clean.log" >&2; fail "dpkg-source -b in a clean copy"; }
if ! cmp -s "$sources/used/$tarball" "$sources/clean/$tarball"; then
  fail "the source package built in the checkout differs from one built in a clean copy:"
  diff <(tar -tvJf "$sources/clean/$tarball") <(tar -tvJf "$sources/used/$tarball") | head -20 >&2
fi

# The binary builds at once, in directories of different names and depths, four jobs each:
# with the test suite, with nocheck, and for arm64. Each in a process group of its own, so
# that an interrupted check ends them too.
one=$work/one/ptrevok
two=$work/two/elsewhere/ptrevok-again
three=$work/three/ptrevok
build() {
  local directory=$1 options=$2
  shift 2
  copy_tree "$directory" &&
    (cd "$directory" && DEB_BUILD_OPTIONS="$options${options:+ }parallel=4" \
      dpkg-buildpackage -b -us -uc "$@" >"$directory.log" 2>&1)
}
set -m
build "$one" "" &
builders+=($!)
build "$two" nocheck &
builders+=($!)
# The cross build as Debian's cross builders run it: without the tests, which would be built
# for arm64, and with the compilers named for dpkg-architecture.
[ -n "$cross" ] && {
  CC=aarch64-linux-gnu-gcc CXX=aarch64-linux-gnu-g++ build "$three" nocheck -a arm64 -Pnocheck &
  builders+=($!)
}
set +m
statuses=()
for builder in "${builders[@]}"; do
  wait "$builder"
  statuses+=($?)
done
builders=()
[ "${statuses[0]}" -eq 0 ] || { tail -30 "$one.log" >&2; echo "check_install: dpkg-buildpackage failed" >&2; exit 1; }
[ "${statuses[1]}" -eq 0 ] || { tail -30 "$two.log" >&2; echo "check_install: the build with nocheck failed" >&2; exit 1; }
logs=("$one.log" "$two.log")
if [ -n "$cross" ]; then
  logs+=("$three.log")
  [ "${statuses[2]}" -eq 0 ] || { tail -30 "$three.log" >&2; fail "the cross build for arm64 failed"; }
fi
grep -h 'warning:' "${logs[@]}" | sort -u | sed 's/^/check_install: build /' | grep . &&
  fail "warnings in the package build"

# The suite ran in the first build (what it skipped, by name, for want of what) and not in the
# second.
suite=$(grep -E '^[0-9]+% tests passed' "$one.log")
if [ -z "$suite" ]; then
  fail "the build did not run the test suite"
else
  say "the package build's test suite: $suite"
  sed -n '/^The following tests did not run:/,/^[^[:space:]]/p' "$one.log" | grep -E '^\s' |
    grep -v '(Disabled)' | sed 's/^\s*/check_install: skipped in the package build: /'
fi
grep -qE 'tests passed|Test +#' "$two.log" && fail "the build with nocheck ran tests"

deb=$work/one/ptrevok_${version}_${arch}.deb
window_deb=$work/one/ptrevok-window_${version}_${arch}.deb
for name in ptrevok{,-dbgsym,-window,-window-dbgsym}_"${version}_${arch}.deb"; do
  if [ ! -f "$work/one/$name" ]; then
    fail "dpkg-buildpackage made no $name"
  elif ! cmp -s "$work/one/$name" "$work/two/elsewhere/$name"; then
    fail "$name differs between a build with tests and one with nocheck in another directory" \
      "(diffoscope shows how)"
  fi
done
[ -f "$deb" ] && [ -f "$window_deb" ] || exit 1

if [ -n "$cross" ] && [ "${statuses[2]}" -eq 0 ]; then
  cross_deb=$work/three/ptrevok_${version}_arm64.deb
  cross_window_deb=$work/three/ptrevok-window_${version}_arm64.deb
  if [ ! -f "$cross_deb" ] || [ ! -f "$cross_window_deb" ]; then
    fail "the cross build made no $(basename "$cross_deb") or $(basename "$cross_window_deb")"
  else
    dpkg-deb -x "$cross_deb" "$work/arm64"
    dpkg-deb -x "$cross_window_deb" "$work/arm64"
    for file in usr/games/ptrevok usr/lib/games/ptrevok/libptrevok_window.so; do
      file -b "$work/arm64/$file" | grep -q 'ARM aarch64' ||
        fail "the arm64 package's $file is not for ARM aarch64: $(file -b "$work/arm64/$file")"
    done
    say "$(basename "$cross_deb"), $(stat -c %s "$cross_deb") bytes: $(file -b "$work/arm64/usr/games/ptrevok" | cut -d, -f1-2)"
  fi
fi

# lintian takes a few seconds; it runs while the files are checked.
lintian --pedantic --display-info --fail-on error,warning "$work/one/ptrevok_${version}_${arch}.changes" \
  >"$work/lintian.log" 2>&1 &
lint=$!

# Every file time is the changelog's date, as dpkg-buildpackage sets SOURCE_DATE_EPOCH from it.
epoch=$(dpkg-parsechangelog -l "$root/debian/changelog" -STimestamp)
other_times=$(for package in "$deb" "$window_deb"; do
  dpkg-deb --fsys-tarfile "$package" | python3 -c '
import sys, tarfile
epoch = int(sys.argv[1])
print(" ".join(m.name for m in tarfile.open(fileobj=sys.stdin.buffer, mode="r|") if m.mtime != epoch))
' "$epoch"
done | xargs)
[ -z "$other_times" ] ||
  fail "file times other than the changelog's date ($epoch): $other_times"

# The packages' files, unpacked together: where a Debian user and the desktop look for them.
unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
dpkg-deb -x "$window_deb" "$unpacked"
pkglib=usr/lib/games/ptrevok
expected=(usr/games/ptrevok "$pkglib/libptrevok_window.so" usr/share/man/man6/ptrevok.6.gz
  usr/share/applications/ptrevok.desktop usr/share/metainfo/org.example.ptrevok.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/ptrevok.svg usr/share/doc/ptrevok/README.md.gz
  usr/share/doc/ptrevok/copyright usr/share/doc/ptrevok/changelog.gz)
for size in 16 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/ptrevok.png")
done
for file in "${expected[@]}"; do
  [ -e "$unpacked/$file" ] || fail "not in the package: $file"
done
# The program itself in the games directory, and nothing but its module in the private one.
if [ ! -f "$unpacked/usr/games/ptrevok" ] || [ -L "$unpacked/usr/games/ptrevok" ]; then
  fail "usr/games/ptrevok is not the program itself"
fi
others=$(find "$unpacked/$pkglib" -mindepth 1 ! -name libptrevok_window.so -printf '%P ')
[ -z "$others" ] || fail "in $pkglib beside the window module: $others"
# Every picture the installed README links is installed beside it.
doc=$unpacked/usr/share/doc/ptrevok
for picture in $(zcat "$doc/README.md.gz" | grep -o '(docs/[^)]*\.png)' | tr -d '()' | sort -u); do
  [ -f "$doc/$picture" ] || fail "the installed README links $picture, which is not installed"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package's Section is not games"
[ "$(dpkg-deb -f "$window_deb" Section)" = games ] || fail "ptrevok-window's Section is not games"
# The module in ptrevok-window and nowhere else; SDL2 is what it brings, and ptrevok, which
# recommends it, needs no more than ncurses.
dpkg-deb -c "$deb" | grep -q 'libptrevok_window\.so' && fail "ptrevok holds the window module"
[ "$(dpkg-deb -c "$window_deb" | awk '$1 !~ /^d/ {print $6}' | grep -v '^\./usr/share/doc/')" = \
  "./$pkglib/libptrevok_window.so" ] || fail "ptrevok-window holds more than the module:" \
  "$(dpkg-deb -c "$window_deb" | awk '{print $6}' | xargs)"
depends=$(dpkg-deb -f "$deb" Depends)
window_depends=$(dpkg-deb -f "$window_deb" Depends)
for library in libc6 libncursesw6 libtinfo6 libstdc++6; do
  grep -q "$library" <<<"$depends" || fail "ptrevok does not depend on $library: $depends"
done
grep -q libsdl2 <<<"$depends" && fail "ptrevok depends on SDL2: $depends"
grep -q libsdl2-2.0-0 <<<"$window_depends" ||
  fail "ptrevok-window does not depend on libsdl2-2.0-0: $window_depends"
grep -qF "ptrevok (= $version)" <<<"$window_depends" ||
  fail "ptrevok-window does not depend on ptrevok of its own version: $window_depends"
[ "$(dpkg-deb -f "$deb" Recommends)" = ptrevok-window ] ||
  fail "ptrevok does not recommend ptrevok-window: $(dpkg-deb -f "$deb" Recommends)"
python3 "$root/scripts/check_icons.py" "$unpacked/usr/share/icons/hicolor" || fail "icons"
desktop=$unpacked/usr/share/applications/ptrevok.desktop
desktop-file-validate "$desktop" || fail "desktop entry"
grep -qx 'Exec=/usr/games/ptrevok' "$desktop" || fail "the desktop entry does not start /usr/games/ptrevok"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.example.ptrevok.metainfo.xml" \
  >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log" >&2; fail "AppStream metadata"; }
man_lint=$(mandoc -Tlint -W all "$unpacked/usr/share/man/man6/ptrevok.6.gz" 2>&1)
[ -z "$man_lint" ] || fail "manual page: $man_lint"

wait $lint || fail "lintian"
grep -v -e '^running with root privileges' "$work/lintian.log" | sed 's/^/check_install: lintian /'

# Installed with apt as a user would, or, as another user, the unpacked packages in their place.
# ptrevok alone first, as --no-install-recommends leaves it, then ptrevok-window beside it.
apt_install() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "$@" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get install $*"; }
}
if [ "$(id -u)" -ne 0 ]; then
  say "not root, so skipped: the installs with apt and the purge; the autopkgtests, the window" \
    "module and hardening-check ran on the unpacked packages instead"
  prefix=$unpacked
elif dpkg-query -W -f='${Status}\n' ptrevok ptrevok-window 2>/dev/null | grep -q 'ok installed'; then
  say "ptrevok is installed on this machine and is left alone, so skipped: the installs with" \
    "apt and the purge; the autopkgtests, the window module and hardening-check ran on the" \
    "unpacked packages instead"
  prefix=$unpacked
else
  installed=yes
  apt_install "$deb"
  "$root/debian/tests/terminal-only" >"$work/terminal-only.log" 2>&1 ||
    { cat "$work/terminal-only.log" >&2; fail "the terminal-only test, ptrevok installed alone"; }
  apt_install "$window_deb"
  prefix=
fi

# The autopkgtests, side by side: in a pseudo-terminal from a fresh directory, the title and
# PTREVOK.CFG written there; a whole session, a drill to the farewell.
"$root/debian/tests/smoke" "$prefix/usr/games/ptrevok" >"$work/smoke.log" 2>&1 &
smoke=$!
"$root/debian/tests/session" "$prefix/usr/games/ptrevok" >"$work/session.log" 2>&1 &
session=$!

# With a display: the installed program loads its window module from the package directory,
# by the path it was built with; as root also where /proc is hidden from it (/proc here still
# shows what it mapped). The unpacked program says exactly where it looked.
window_start() {
  (cd "$work" && PTREVOK_ADAPTER=ega SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    exec "$@" </dev/null >/dev/null 2>"$work/window.err") &
  app=$!
}
module_mapped() { grep -q " /$pkglib/libptrevok_window.so\$" "/proc/$app/maps" 2>/dev/null; }
window_check() {
  local where=$1
  shift
  window_start "$@"
  until_true 20 module_mapped ||
    fail "the program did not load its window module from /$pkglib $where: $(cat "$work/window.err")"
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  app=
}
if [ -n "$installed" ]; then
  window_check "" /usr/games/ptrevok
  if unshare --mount --propagation private true 2>/dev/null; then
    window_check "without /proc" unshare --mount --propagation private \
      sh -c 'mount -t tmpfs none /proc && exec /usr/games/ptrevok'
  else
    say "skipped: the window module without /proc (no mount namespace here)"
  fi
elif [ -e "/$pkglib/libptrevok_window.so" ]; then
  say "skipped: where the unpacked program looks for its module (another copy is installed)"
else
  window_start "$prefix/usr/games/ptrevok"
  wait "$app"
  app=
  looked="ptrevok: the window module is missing (looked for /$pkglib/libptrevok_window.so)"
  [ "$(cat "$work/window.err")" = "$looked" ] ||
    fail "the unpacked program does not say it looked in /$pkglib: $(cat "$work/window.err")"
fi
wait "$smoke" || { cat "$work/smoke.log" >&2; fail "the smoke test"; }
wait "$session" || { cat "$work/session.log" >&2; fail "the session test"; }

# Position-independent, stack protector, fortified functions, read-only relocations and
# immediate binding. Not control flow integrity: it needs every object of a link marked for it,
# and Debian 12's C start files are not. The module calls no function whose buffer's size the
# compiler knows (it copies and fills spans of run-time length), so there is nothing to fortify
# in it, although it is compiled with _FORTIFY_SOURCE like the program.
hardening() {
  hardening-check --nocfprotection "$@" >"$work/hardening.log" 2>&1 ||
    { cat "$work/hardening.log" >&2; fail "hardening-check $*"; }
}
hardening "$prefix/usr/games/ptrevok"
hardening --nofortify "$prefix/$pkglib/libptrevok_window.so"

if [ -n "$installed" ]; then
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 purge -y -qq ptrevok ptrevok-window >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get purge ptrevok ptrevok-window"; }
  installed=
  for package in ptrevok ptrevok-window; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)
    [ -z "$status" ] || [ "$status" = "unknown ok not-installed" ] ||
      fail "after the purge dpkg still has $package: $status"
  done
  # No file of either package, nor a directory of its own.
  left=$({ dpkg-deb -c "$deb"; dpkg-deb -c "$window_deb"; } | awk '{print $6}' | sed 's|^\./|/|' | while read -r path; do
    path=${path%/}
    if [ -d "$path" ] && [ ! -L "$path" ]; then
      case $path in *ptrevok*) echo "$path" ;; esac
    elif [ -e "$path" ] || [ -L "$path" ]; then
      echo "$path"
    fi
  done)
  [ -z "$left" ] || fail "left after the purge: $left"
fi

say "$(basename "$deb"), $(stat -c %s "$deb") bytes, $(dpkg-deb -f "$deb" Installed-Size) KB" \
  "installed; Depends: $depends"
say "$(basename "$window_deb"), $(stat -c %s "$window_deb") bytes," \
  "$(dpkg-deb -f "$window_deb" Installed-Size) KB installed; Depends: $window_depends"
[ $failures -eq 0 ] || exit 1
say "the package is sound ($((SECONDS - started)) s)"
