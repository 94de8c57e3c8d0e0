#!/usr/bin/env bash
# Set-up, build and play in a window. On a machine without a display the game cannot open one:
# it plays the whole campaign headless with the autopilot instead and prints the table of the run.
# Extra arguments go to the game (for example --save FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target stuntline
game=./build/release/app/stuntline
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display (DISPLAY and WAYLAND_DISPLAY are unset), so the autopilot plays the campaign headless: $game --headless --autoplay"
  exec "$game" --headless --autoplay "$@"
fi
exec "$game" "$@"
