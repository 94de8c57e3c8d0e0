#!/usr/bin/env bash
# Fails when a module includes a module of its own layer or a higher one (see docs/architecture.md).
set -euo pipefail
cd "$(dirname "$0")/.."

# module rank: a module may include only modules of a lower rank (and itself).
ranks=(
  "engine/core 0"
  "engine/automation 1"
  "engine/store 2" "engine/app 2" "engine/input 2"
  "engine/content 3" "engine/platform 3"
  "engine/render 4"
  "engine/ui 5"
  "engine/audio 6"
  "engine/physics 7"
  "kit/vehicle 8" "kit/adsdk 8" "kit/camfilter 8"
  "ads 9" "effects/breakup 9"
  "game 10" "effects/breakup/demo 10"
  "props 11" "frontend 11"
  "app 12"
)

rank_of() {
  local best="" bestlen=0
  for entry in "${ranks[@]}"; do
    local mod=${entry% *} r=${entry#* }
    if [[ "$1" == "$mod" || "$1" == "$mod/"* ]] && (( ${#mod} > bestlen )); then
      best="$mod $r"; bestlen=${#mod}
    fi
  done
  echo "$best"
}

status=0
while IFS= read -r file; do
  src=$(rank_of "$file")
  [ -n "$src" ] || continue
  src_mod=${src% *}; src_rank=${src#* }
  while IFS= read -r inc; do
    dst=$(rank_of "$inc")
    [ -n "$dst" ] || continue
    dst_mod=${dst% *}; dst_rank=${dst#* }
    [ "$dst_mod" = "$src_mod" ] && continue
    if (( dst_rank >= src_rank )); then
      echo "layering: $file includes <$inc>, but $src_mod may not use $dst_mod"
      status=1
    fi
  done < <(grep -hoE '^#include <[^>]+>' "$file" | sed -E 's/#include <([^>]+)>/\1/')
done < <(git ls-files 'engine/*.h' 'engine/*.cpp' 'kit/*.h' 'kit/*.cpp' 'game/*' 'frontend/*' 'ads/*' 'props/*' 'effects/*' 'app/*' 2>/dev/null | grep -E '\.(h|cpp)$')

if [ $status -eq 0 ]; then echo "layering: every include points down"; fi
exit $status
