#!/usr/bin/env bash
# Installs what the browser build and its tests need beyond tools/setup.sh, when it is missing:
# emscripten (compilers for wasm), tclsh (SQLite generates its one-file source with it), Node and
# npm (emscripten's tools, the page server, the browser tests), and chromium for the tests.
# Safe to run again: it only calls apt-get or npm when something is absent.
set -euo pipefail
cd "$(dirname "$0")/../.."

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in emscripten tcl; do
  installed "$p" || missing+=("$p")
done
# A Node from another packager serves as well as Debian's; npm comes with such a Node.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
updated=0
if [ ${#missing[@]} -gt 0 ]; then
  echo "web-setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -q
  updated=1
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# The browser only runs the tests: without it the build still works and the tests say they
# were skipped.
if ! installed chromium && [ -z "${STUNTLINE_CHROMIUM:-}" ]; then
  echo "web-setup: installing chromium (for the browser tests)"
  [ $updated -eq 1 ] || "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends chromium ||
    echo "web-setup: chromium could not be installed; the browser tests will be skipped"
fi

# The tests drive the system's chromium; the package that talks to it comes from npm, at the
# version package-lock.json names.
if [ ! -d tests/web/node_modules/playwright-core ]; then
  echo "web-setup: installing the browser tests' node packages"
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
