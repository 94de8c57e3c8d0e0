#!/bin/sh
# Screenshots of the gameplay scene on the offscreen renderer: a level in play and each end panel.
# Usage: tools/screenshots/gameplay_shots.sh [BUILD_DIR] [OUT_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/game}
out=${2:-/tmp/stuntline-shots}
exe=$build/app/stuntline
mkdir -p "$out"
# Offline, so that no interstitial covers the panels. Runs in the background; waits at the end.
shot() {  # name, frame, script lines...
    name=$1; frame=$2; shift 2
    script=$out/$name.txt
    printf '%s\n' "wait-until scene GamePlay 5" "$@" "frames $frame" "quit" > "$script"
    rm -f "$out/save-$name.db"*
    ( "$exe" --offscreen --offline --scene GamePlay --save "$out/save-$name.db" --seed 3 --script "$script" \
        --screenshot "$out/$name.png" --screenshot-frame "$frame" >/dev/null 2>&1 || true
      rm -f "$out/save-$name.db"* "$script"
      echo "$out/$name.png" ) &
}
shot play-level0 420 "autopilot on"
shot play-level5-jump 900 "store set CurrentLevelNum 5" "load GamePlay" "wait-until scene GamePlay 5" "autopilot on"
shot level-complete 1500 "autopilot on"
shot level-fail 120 "call GameManager LevelFailed"
shot game-complete 120 "call GameManager GameComplete"
shot revive 120 "activate Canvas/RevivePanel true"
shot pause 120 "call GameManager PauseButton"
shot settings 120 "call GameManager SettingsButton"
wait
