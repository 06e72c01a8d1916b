#!/usr/bin/env bash
# The Debian package as a packager builds it and a user installs it. dpkg-buildpackage builds it
# in two copies of the tree in two directories (the checkout stays clean): no compiler warning,
# the same .debs byte for byte, file times from debian/changelog. lintian --pedantic finds no
# error or warning; the package's files are checked unpacked (icons, desktop entry, metadata,
# manual page). As root it is then installed with apt, the smoke test (debian/tests/smoke) and
# the window module run from the installed place, hardening-check passes the installed program
# and module, and a purge leaves no file of the package. As another user those run on the
# unpacked package, and nothing is installed.
# Usage: scripts/check_install.sh   (needs debian/control's Build-Depends, lintian, devscripts,
#        tmux, python3, desktop-file-utils, appstream, mandoc; ./test installs them)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d --tmpdir ptrevok-package-XXXXXX)
started=$SECONDS
app=
builder=
installed=
cleanup() {
  [ -n "$builder" ] && kill -- -"$builder" 2>/dev/null && wait "$builder" 2>/dev/null
  [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  # Even when a check failed, the machine is left as it was found.
  [ -n "$installed" ] && DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq ptrevok >/dev/null 2>&1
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

# Two builds at once, in directories of different names and depths, four jobs each.
one=$work/one/ptrevok
two=$work/two/elsewhere/ptrevok-again
build() {
  copy_tree "$1" &&
    (cd "$1" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=4" \
      dpkg-buildpackage -b -us -uc >"$1.log" 2>&1)
}
# The first build in a process group of its own, so that an interrupted check ends it too.
set -m
build "$one" &
builder=$!
set +m
build "$two"
second=$?
wait $builder
first=$?
builder=
[ $first -eq 0 ] || { tail -30 "$one.log" >&2; echo "check_install: dpkg-buildpackage failed" >&2; exit 1; }
[ $second -eq 0 ] || { tail -30 "$two.log" >&2; echo "check_install: the second build failed" >&2; exit 1; }
grep -h 'warning:' "$one.log" "$two.log" | sort -u | sed 's/^/check_install: build /' | grep . &&
  fail "warnings in the package build"

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -SVersion)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=$work/one/ptrevok_${version}_${arch}.deb
for name in "ptrevok_${version}_${arch}.deb" "ptrevok-dbgsym_${version}_${arch}.deb"; do
  if [ ! -f "$work/one/$name" ]; then
    fail "dpkg-buildpackage made no $name"
  elif ! cmp -s "$work/one/$name" "$work/two/elsewhere/$name"; then
    fail "$name differs between two builds in two directories (diffoscope shows how)"
  fi
done
[ -f "$deb" ] || exit 1

# lintian takes a few seconds; it runs while the files are checked.
lintian --pedantic --display-info --fail-on error,warning "$work/one/ptrevok_${version}_${arch}.changes" \
  >"$work/lintian.log" 2>&1 &
lint=$!

# Every file time is the changelog's date, as dpkg-buildpackage sets SOURCE_DATE_EPOCH from it.
epoch=$(dpkg-parsechangelog -l "$root/debian/changelog" -STimestamp)
other_times=$(dpkg-deb --fsys-tarfile "$deb" | python3 -c '
import sys, tarfile
epoch = int(sys.argv[1])
print(" ".join(m.name for m in tarfile.open(fileobj=sys.stdin.buffer, mode="r|") if m.mtime != epoch))
' "$epoch")
[ -z "$other_times" ] ||
  fail "file times other than the changelog's date ($epoch): $other_times"

# The package's files, unpacked: where a Debian user and the desktop look for them.
unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
pkglib=usr/lib/games/ptrevok
expected=(usr/games/ptrevok "$pkglib/ptrevok" "$pkglib/libptrevok_window.so" usr/share/man/man6/ptrevok.6.gz
  usr/share/applications/ptrevok.desktop usr/share/metainfo/org.example.ptrevok.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/ptrevok.svg usr/share/doc/ptrevok/README.md.gz
  usr/share/doc/ptrevok/copyright usr/share/doc/ptrevok/changelog.gz)
for size in 16 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/ptrevok.png")
done
for file in "${expected[@]}"; do
  [ -e "$unpacked/$file" ] || fail "not in the package: $file"
done
[ "$(readlink "$unpacked/usr/games/ptrevok")" = ../lib/games/ptrevok/ptrevok ] ||
  fail "usr/games/ptrevok is not a relative link to the program"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package's Section is not games"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libncursesw6 libtinfo6 libstdc++6 libsdl2-2.0-0; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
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

# Installed with apt as a user would, or, as another user, the unpacked package in its place.
if [ "$(id -u)" -ne 0 ]; then
  say "not root, so skipped: the install with apt and the purge; the smoke test, the window" \
    "module and hardening-check ran on the unpacked package instead"
  prefix=$unpacked
elif dpkg-query -W -f='${Status}' ptrevok 2>/dev/null | grep -q 'ok installed'; then
  say "ptrevok is installed on this machine and is left alone, so skipped: the install with apt" \
    "and the purge; the smoke test, the window module and hardening-check ran on the unpacked" \
    "package instead"
  prefix=$unpacked
else
  installed=yes
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get install $(basename "$deb")"; }
  prefix=
fi

# In a pseudo-terminal from a fresh directory: the title, and PTREVOK.CFG written there.
"$root/debian/tests/smoke" "$prefix/usr/games/ptrevok" >/dev/null || fail "the smoke test"

# With a display, through the link: the window module is found beside the real program.
elsewhere=$work/elsewhere
mkdir -p "$elsewhere"
(cd "$elsewhere" && PTREVOK_ADAPTER=ega SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  exec "$prefix/usr/games/ptrevok" </dev/null >/dev/null 2>"$work/window.err") &
app=$!
module_mapped() { grep -q " $prefix/$pkglib/libptrevok_window.so\$" "/proc/$app/maps" 2>/dev/null; }
until_true 20 module_mapped ||
  fail "the program did not load its window module from $prefix/$pkglib: $(cat "$work/window.err")"
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
app=

# Position-independent, stack protector, fortified functions, read-only relocations and
# immediate binding. Not control flow integrity: it needs every object of a link marked for it,
# and Debian 12's C start files are not. The module calls no function whose buffer's size the
# compiler knows (it copies and fills spans of run-time length), so there is nothing to fortify
# in it, although it is compiled with _FORTIFY_SOURCE like the program.
hardening() {
  hardening-check --nocfprotection "$@" >"$work/hardening.log" 2>&1 ||
    { cat "$work/hardening.log" >&2; fail "hardening-check $*"; }
}
hardening "$prefix/$pkglib/ptrevok"
hardening --nofortify "$prefix/$pkglib/libptrevok_window.so"

if [ -n "$installed" ]; then
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq ptrevok >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get purge ptrevok"; }
  installed=
  status=$(dpkg-query -W -f='${Status}' ptrevok 2>/dev/null)
  [ -z "$status" ] || [ "$status" = "unknown ok not-installed" ] ||
    fail "after the purge dpkg still has ptrevok: $status"
  # No file of the package, nor a directory of its own.
  left=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | while read -r path; do
    path=${path%/}
    if [ -d "$path" ] && [ ! -L "$path" ]; then
      case $path in *ptrevok*) echo "$path" ;; esac
    elif [ -e "$path" ] || [ -L "$path" ]; then
      echo "$path"
    fi
  done)
  [ -z "$left" ] || fail "left after the purge: $left"
fi

say "$(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $depends"
[ $failures -eq 0 ] || exit 1
say "the package is sound ($((SECONDS - started)) s)"
