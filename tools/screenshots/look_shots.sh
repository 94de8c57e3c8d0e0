#!/bin/sh
# The look of the game from fixed camera positions, for comparing renderer changes: the start of
# levels 1, 6 and 13, a car in mid-air over a jump, a bend, skid marks after a handbrake slide,
# the ghost of a best run set in another car, and the showroom with each car. Runs
# on the offscreen renderer at 1280x720 on the fixed clock, so the same build gives the same
# pictures and two builds can be compared shot by shot.
# Usage: tools/screenshots/look_shots.sh [BUILD_DIR] [OUT_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/release}
out=${2:-/tmp/stuntline-look}
exe=$build/app/stuntline
mkdir -p "$out"
# Offline, so that no ad covers the view. Each shot is a run of its own, in parallel; a shot's
# script is one string of lines separated by '|'.
shot() {  # name, scene, script
    script=$out/$1.txt
    printf '%s\n' "wait-until scene $2 5" "$3" "screenshot $out/$1.png" "quit" | tr '|' '\n' > "$script"
    rm -rf "$out/save-$1.db"*
    ( "$exe" --offscreen --offline --scene "$2" --save "$out/save-$1.db" --seed 3 --script "$script" \
        >"$out/$1.log" 2>&1 || echo "$1: failed (see $out/$1.log)" >&2
      rm -rf "$out/save-$1.db"* "$script" ) &
}
level() { echo "store set CurrentLevelNum $1|load GamePlay|wait-until scene GamePlay 5"; }  # level N, 0-based
shot level01-start GamePlay "$(level 0)|wait 1.5"
shot level06-start GamePlay "$(level 5)|wait 1.5"
shot level13-start GamePlay "$(level 12)|wait 1.5"
# Level 2's first jump 0.35 s after take-off: the car over the landing beyond the gap, high enough
# that its shadow lies apart from it on the deck below (level 1's hop is too low to read).
shot jump-midair GamePlay "$(level 1)|autopilot on|wait 2|wait-until engine car.airborne == true 40|wait 0.35"
shot bend GamePlay "$(level 2)|autopilot on|wait 6.2"
# Up to speed on level 1's first straight, a handbrake slide one way and back, then the chase
# camera held still a little above the rubber left behind.
shot skid-marks GamePlay "$(level 0)|wait 0.5|key down up|wait 2.8|key up up|key down space|key down left|wait 0.4|key up left|key down right|wait 0.6|key up space|key up right|key down down|wait 0.5|set ChaseCamera:ChaseCamera enabled false|move ChaseCamera 3.5 2.6 19 15 -14 0|frames 3"
# The autopilot sets level 1's best in the third car; the first car then starts against its
# ghost; both set off, and the ghost, in the third car's shape and faster, draws ahead.
shot ghost-car GamePlay "store set SelectedPlayer 2|$(level 0)|autopilot on|wait-until engine game.state == LevelComplete 60|wait 6.5|store set SelectedPlayer 0|$(level 0)|wait 0.5|key down up|wait 2|key down left|wait 0.25|key up left|wait 1.2"
for i in 0 1 2 3; do
    lines="wait 0.5"
    n=0
    while [ $n -lt $i ]; do lines="$lines|press Canvas/RightButton|wait 0.6"; n=$((n + 1)); done
    shot "showroom-car$i" PlayerSelection "$lines|wait 1"
done
wait
ls "$out"/*.png
