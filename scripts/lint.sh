#!/usr/bin/env bash
# The lint, which must find nothing: ESLint's recommended rules on the project's JavaScript (the
# page's scripts, the service worker, the page's tests and the figures), and ShellCheck on every
# shell script, the sourced ones included. ESLint comes from npm with the page's test packages.
set -u
root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
cd "$root" || exit 1
status=0

tests=tests/browser
if [ ! -x "$tests/node_modules/.bin/eslint" ] ||
  [ "$tests/package-lock.json" -nt "$tests/node_modules/.package-lock.json" ]; then
  (cd "$tests" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent) || exit 1
fi
"$tests/node_modules/.bin/eslint" --max-warnings 0 -c "$tests/eslint.config.mjs" \
  web bench docs tests/browser tests/web || status=1

# Every file that starts as a shell script or says it is one, outside the build trees.
scripts=()
while IFS= read -r -d '' file; do
  if head -n 1 "$file" | grep -qE '^#!.*\b(ba|da)?sh\b' || grep -q '^# shellcheck shell=' "$file"; then
    scripts+=("$file")
  fi
done < <(find . -type d \( -name .git -o -name 'build*' -o -name node_modules -o -name 'obj-*' \
  -o -path ./debian/ptrevok -o -path ./debian/ptrevok-window -o -path ./debian/tmp \
  -o -path ./debian/.debhelper \) -prune -o -type f \( -name '*.sh' -o -name test -o -name run \
  -o -path ./debian/tests/smoke -o -path ./debian/tests/terminal-only \) -print0 | sort -z)
shellcheck -x "${scripts[@]}" || status=1

[ $status -eq 0 ] && echo "The lint found nothing in ${#scripts[@]} shell scripts and the JavaScript."
exit $status
