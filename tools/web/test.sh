#!/usr/bin/env bash
# The browser build's tests (tools/test.sh runs them after the desktop tests): builds the game for
# the browser as tools/web.sh does, then drives it in Debian's chromium
# (tests/web/browser.test.mjs; docs/platforms.md says what they cover).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/web/setup.sh
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
bash tools/web/deps.sh
cmake --preset web >/dev/null
cmake --build --preset web -j "${STUNTLINE_WEB_JOBS:-$(nproc)}" --target stuntline
node --test tests/web/browser.test.mjs
