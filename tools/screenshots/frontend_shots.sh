#!/bin/sh
# Screenshots of the front-end scenes on the offscreen renderer: consent, loading, main menu and
# its panels, level selection (fresh and part-way), the showroom and its panels.
# Usage: tools/screenshots/frontend_shots.sh [BUILD_DIR] [OUT_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/frontend}
out=${2:-/tmp/stuntline-shots}
exe=$build/app/stuntline
mkdir -p "$out"
# One run per scene, offline so that no full-screen ad covers what is shown; runs in parallel.
# A tap takes three frames, as a player's does, and a load is over by then: the menu's loading
# panel is shown by switching it on.
run() {  # name, scene, script lines...
    name=$1; scene=$2; shift 2
    script=$out/$name.txt
    printf '%s\n' "wait-until scene $scene 5" "wait 1" "$@" "quit" > "$script"
    rm -f "$out/save-$name.db"*
    ( "$exe" --offscreen --offline --scene "$scene" --save "$out/save-$name.db" --seed 3 --script "$script" \
        >/dev/null 2>&1 || echo "$name: failed" >&2
      rm -f "$out/save-$name.db"* "$script" ) &
}
run splash Splash "screenshot $out/splash-consent.png" \
    "press Canvas/UserConsentPanel/AgreeButton" "wait 3.5" "screenshot $out/splash-loading.png"
run menu MainMenu "screenshot $out/menu.png" \
    "press Canvas/HowToPlayButton" "frames 2" "screenshot $out/menu-how-to-play.png" \
    "press Canvas/HowToPlayPanel/CloseButton" "key tap escape" "frames 2" "screenshot $out/menu-exit.png" \
    "press Canvas/ExitPanel/NoButton" "activate Canvas/LoadingPanel true" "frames 2" \
    "screenshot $out/menu-loading.png"
run levels Levels "screenshot $out/levels-fresh.png" \
    "store set LevelsCompleted 6" "load Levels" "wait-until scene Levels 5" "wait 0.5" "screenshot $out/levels-six-done.png"
run showroom PlayerSelection "store set Coins 2500" "load PlayerSelection" "wait-until scene PlayerSelection 5" \
    "wait 0.5" "screenshot $out/showroom-car0.png" \
    "press Canvas/RightButton" "wait 0.5" "screenshot $out/showroom-car1.png" \
    "press Canvas/RightButton" "press Canvas/RightButton" "wait 0.5" "screenshot $out/showroom-last-car.png" \
    "press Canvas/BuyButton" "frames 2" "screenshot $out/showroom-not-enough.png" \
    "press Canvas/NotEnoughCoinsPanel/CloseButton" "press Canvas/LeftButton" "press Canvas/LeftButton" \
    "press Canvas/BuyButton" "frames 2" "screenshot $out/showroom-bought.png"
wait
ls "$out"/*.png
