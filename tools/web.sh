#!/usr/bin/env bash
# Builds the game for the browser and serves it on this machine: installs what is missing, builds
# Bullet, SDL2 and SQLite for wasm once (from Debian's sources, kept in build/web-deps), builds the
# game, then serves build/web/app on 127.0.0.1 and prints the address.
#   bash tools/web.sh [--port N]    (default 8080; 0 takes any free port)
#   bash tools/web.sh --build-only
set -euo pipefail
cd "$(dirname "$0")/.."
port=8080
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --build-only) serve=0; shift ;;
    *) echo "web: unknown option $1 (use --port N or --build-only)" >&2; exit 2 ;;
  esac
done

bash tools/setup.sh
bash tools/web/setup.sh
# Debian's Node is not the one on every machine: emscripten's JS tools find Debian's node modules
# (acorn and others) through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
bash tools/web/deps.sh
cmake --preset web >/dev/null
cmake --build --preset web -j "${STUNTLINE_WEB_JOBS:-$(nproc)}" --target stuntline
out=build/web/app
echo "web: built $out/stuntline.wasm ($(du -h $out/stuntline.wasm | cut -f1)) and $out/stuntline.data ($(du -h $out/stuntline.data | cut -f1))"
if [ $serve -eq 1 ]; then
  exec node tools/web/serve.mjs --root "$out" --port "$port"
fi
