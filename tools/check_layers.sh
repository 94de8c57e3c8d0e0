#!/usr/bin/env bash
# Fails when a module includes a module of its own layer or a higher one (see docs/architecture.md).
set -euo pipefail
cd "$(dirname "$0")/.."

# module rank: a module may include only modules of a lower rank (and itself).
ranks=(
  "engine/core 0"
  "engine/automation 1" "engine/store 1" "engine/app 1" "engine/input 1"
  "engine/content 2"
  "engine/render 3"
  "engine/ui 4"
  "engine/audio 5"
  "engine/physics 6"
  "kit/vehicle 7" "kit/adsdk 7" "kit/camfilter 7"
  "ads 8" "effects/breakup 8"
  "game 9" "effects/breakup/demo 9"
  "props 10" "frontend 10"
  "app 11"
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
