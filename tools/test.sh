#!/usr/bin/env bash
# Set-up, build and every test: the one command CI runs. The desktop build's tests first, then
# the browser build's (tools/web/test.sh); the command fails when either does. With
# STUNTLINE_PRESET=ci (what .ci/run sets) warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${STUNTLINE_PRESET:-release}
bash tools/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
status=0
# Without a display, a virtual one lets the window backend's test run too.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset "$preset" || status=$?
else
  ctest --preset "$preset" || status=$?
fi
bash tools/web/test.sh || status=$?
exit $status
