#!/usr/bin/env bash
# The browser test: drives the lesson's page (build-web/morvalix.html) in
# Debian's Chromium with playwright-core, pinned in package-lock.json and
# installed by `npm ci` into WORK, and compares it with the native replay.
#   tests/web/run.sh NATIVE_MORVALIX PAGE WORK
# Exits 77 (skipped) when Chromium, node or the page is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native=$(realpath "$1")
page=$(realpath -m "$2")
work=$(realpath -m "$3")

skip() { echo "skipped: $*"; exit 77; }
command -v node >/dev/null || skip "node is missing"
command -v npm >/dev/null || skip "npm is missing"
browser=$(command -v chromium || true)
[ -n "$browser" ] || skip "chromium is missing (Debian's chromium package)"
[ -f "$page" ] || skip "$page is missing (build it with ./dev.sh web)"

mkdir -p "$work"
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules/playwright-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$work/"
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
fi

export MORVALIX_NATIVE=$native
export MORVALIX_PAGE=$page
export MORVALIX_SITE=$(dirname "$page")/site
export MORVALIX_CHROMIUM=$browser
export MORVALIX_NODE_MODULES=$work/node_modules
export MORVALIX_SOURCE=$here/../..
# playwright-core must not fetch a browser of its own.
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
exec node --test "$here/lesson.test.cjs" "$here/notes.test.cjs"
