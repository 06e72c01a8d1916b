#!/usr/bin/env bash
# The page heard through a real screen reader: builds it and runs tests/browser/orca_test.mjs,
# which starts its own Xvfb, session and accessibility buses, speech-dispatcher (its output
# captured to a file), Orca and a headed Chromium, and types on the X server's keyboard.
# PTREVOK_CASES=word picks the cases; PTREVOK_ORCA_TRANSCRIPT=FILE keeps what Orca spoke.
set -u
# shellcheck source=scripts/setup.sh
source "$(dirname "$(readlink -f "$0")")/setup.sh"
root=$ptrevok_root
"$root/scripts/web_build.sh" || exit 1
tests="$root/tests/browser"
if [ ! -d "$tests/node_modules" ] || [ "$tests/package-lock.json" -nt "$tests/node_modules/.package-lock.json" ]; then
  (cd "$tests" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent) || exit 1
fi
echo "The page heard through Orca:"
# Orca will not start beside another Orca of the same user: one of these tests at a time on the
# machine (other checkouts' included), waiting for the one before.
exec flock "${TMPDIR:-/tmp}/ptrevok-orca-test.lock" \
  node "$tests/orca_test.mjs" "$root/build-web/site" ${PTREVOK_ORCA_TRANSCRIPT:+"$PTREVOK_ORCA_TRANSCRIPT"}
