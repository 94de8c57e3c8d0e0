#!/bin/bash
# Every panel at the three screen shapes the layouts are checked at (1280x720, 1920x1080 and a
# 19.5:9 phone, 2340x1080), on the offscreen renderer; plus the showroom and the level list
# reached from the main menu, so that its top banner is on screen over them.
# Usage: tools/screenshots/layout_shots.sh [BUILD_DIR] [OUT_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build/release}
out=${2:-/tmp/stuntline-layout}
exe=$build/app/stuntline
mkdir -p "$out"

panels() {  # scene, panel paths...: each panel shown alone, one screenshot each
    local scene=$1; shift
    printf '%s\n' "wait-until scene $scene 5" "wait 1.5"
    for p in "$@"; do
        printf '%s\n' "activate Canvas/$p true" "frames 2" "screenshot OUT/${scene}-${p}.png" "activate Canvas/$p false"
    done
    echo quit
}

for size in 1280x720 1920x1080 2340x1080; do
    dir=$out/$size; mkdir -p "$dir"
    {
        panels GamePlay PausePanel SettingPanel LevelCompletePanel LevelFailPanel GameCompletePanel RevivePanel ExitPanel > "$dir/gp.txt"
        panels MainMenu HowToPlayPanel ExitPanel NativeAdPanel > "$dir/mm.txt"
        panels PlayerSelection SuccessPanel NotEnoughCoinsPanel > "$dir/ps.txt"
        panels Splash UserConsentPanel > "$dir/sp.txt"
        # Level 1 driven to its end by the autopilot: the end panel with the run's time and medal
        # and its "New best!" badge.
        printf '%s\n' "wait-until scene GamePlay 5" "autopilot on" \
            "wait-until engine game.state == LevelComplete 60" "wait 6.5" \
            "screenshot OUT/GamePlay-LevelComplete-run.png" quit > "$dir/run.txt"
        # Online: the menu's banner stays up over the next scenes (the interstitial ends first).
        printf '%s\n' "wait-until scene MainMenu 5" "wait 2" "press Canvas/PlayButton" \
            "wait-until scene PlayerSelection 15" "wait 6" "screenshot OUT/showroom-banner.png" \
            "press Canvas/SelectButton" "wait-until scene Levels 10" "wait 6" "screenshot OUT/levels-banner.png" quit \
            > "$dir/banner.txt"
    }
    for pair in gp:GamePlay run:GamePlay mm:MainMenu ps:PlayerSelection sp:Splash banner:MainMenu; do
        name=${pair%:*}; scene=${pair#*:}
        sed -i "s#OUT#$dir#g" "$dir/$name.txt"
        offline=--offline; [ "$name" = banner ] && offline=
        rm -rf "$dir/save-$name.db"*
        ( "$exe" --offscreen $offline --size "$size" --scene "$scene" --save "$dir/save-$name.db" --seed 3 \
            --script "$dir/$name.txt" >/dev/null 2>&1 || echo "$size $name: failed" >&2
          rm -rf "$dir/save-$name.db"* "$dir/$name.txt" ) &
    done
done
wait
echo "screenshots in $out/<size>/"
