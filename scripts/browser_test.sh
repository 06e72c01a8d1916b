#!/usr/bin/env bash
# The page in real browsers, and the page as one file opened from disk: builds them, writes the
# native rasteriser's frames of the screens the test compares, installs puppeteer-core (it drives
# Debian's Chromium and Firefox ESR and downloads no browser; WebKitGTK is driven through its own
# WebDriver) and runs both tests in each engine asked for.
# Needs the native build in build/.
set -u
# shellcheck source=scripts/setup.sh
source "$(dirname "$(readlink -f "$0")")/setup.sh"
root=$ptrevok_root
"$root/scripts/web_build.sh" || exit 1
ptrevok_cmake_build "$root/build" --target ptrevok_expected_frames >/dev/null || exit 1
tests="$root/tests/browser"
# Installed afresh when the lock file changed since (npm ci writes its own copy of it).
if [ ! -d "$tests/node_modules" ] || [ "$tests/package-lock.json" -nt "$tests/node_modules/.package-lock.json" ]; then
  (cd "$tests" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent) || exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$root/build/ptrevok_expected_frames" "$work") || exit 1
status=0
# After the page's test, the tests of a case each (a file of build-web/ each is given), unless
# PTREVOK_CASES names others only: the site's first visit, and the one file from disk.
extra=()
[[ "a first visit, each file sent once" == *"${PTREVOK_CASES:-}"* ]] &&
  extra+=("first_visit_test.mjs site")
[[ "the one file from disk" == *"${PTREVOK_CASES:-}"* ]] &&
  extra+=("one_file_test.mjs ptrevok.html")
# PTREVOK_ENGINES picks the engines (all three unless it is set), side by side, each one's output
# printed whole in turn.
engines=()
pids=()
for engine in ${PTREVOK_ENGINES:-chromium firefox webkit}; do
  (
    failed=0
    PTREVOK_ENGINE=$engine node "$tests/page_test.mjs" "$root/build-web/site" "$work" || failed=1
    for test in "${extra[@]}"; do
      read -r file built <<<"$test"
      PTREVOK_ENGINE=$engine node "$tests/$file" "$root/build-web/$built" || failed=1
    done
    exit $failed
  ) >"$work/$engine.log" 2>&1 &
  engines+=("$engine")
  pids+=("$!")
  # Devices (touch, zoom, font size, less motion) are emulated through Chromium's own protocol.
  if [ "$engine" = chromium ]; then
    PTREVOK_ENGINE=chromium node "$tests/page_devices_test.mjs" "$root/build-web/site" >"$work/devices.log" 2>&1 &
    engines+=("devices")
    pids+=("$!")
  fi
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
  if [ "${engines[$i]}" = devices ]; then
    echo "The page on emulated devices, in chromium:"
  else
    echo "The page in ${engines[$i]}:"
  fi
  cat "$work/${engines[$i]}.log"
done
exit $status
