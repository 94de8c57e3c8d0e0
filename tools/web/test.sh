#!/usr/bin/env bash
# The browser build's tests (tools/test.sh runs them after the desktop tests): builds the game for
# the browser as tools/web.sh does, then drives it in Debian's chromium
# (tests/web/browser.test.mjs; docs/platforms.md says what they cover). A failing browser test
# fails the command.
#
# A browser build that does not compile is reported in one loud line and does not fail the
# command (STUNTLINE_WEB_STRICT=1 makes it fail; CI's .ci/run sets it, so a broken browser build
# fails CI): the desktop build's compiler is newer than the browser's (libc++ 14), so a change that
# only the desktop build was tried with can break the browser build alone, and a local run should
# still report every other test.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/web/setup.sh
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
bash tools/web/deps.sh
cmake --preset web >/dev/null
if ! cmake --build --preset web -j "${STUNTLINE_WEB_JOBS:-$(nproc)}" --target stuntline; then
  echo "web: THE BROWSER BUILD DOES NOT COMPILE (errors above; libc++ 14 lacks some C++20 library parts, see docs/platforms.md); the browser tests did not run"
  [ "${STUNTLINE_WEB_STRICT:-0}" = 1 ] && exit 1
  exit 0
fi
node --test tests/web/browser.test.mjs
