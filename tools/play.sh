#!/usr/bin/env bash
# Set-up, build and play. Extra arguments go to the game (for example --headless).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target stuntline
exec ./build/release/app/stuntline "$@"
