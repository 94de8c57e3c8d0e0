#!/usr/bin/env bash
# Fails when a module describes a type (SL_REGISTER_COMPONENT, SL_REGISTER_ASSET_LOADER,
# SL_REGISTRATION) that its <Name>Module.cpp does not add: nothing registers itself, so such a
# type would be unknown to content.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
while IFS= read -r module; do
  dir=$(dirname "$module")
  while IFS= read -r type; do
    name=${type##*::}
    if ! grep -qE "(^|[^A-Za-z0-9_])${name}([^A-Za-z0-9_]|$)" "$module"; then
      echo "registration: $dir describes $type but $(basename "$module") does not add it"
      status=1
    fi
  done < <(grep -hoE '^(SL_REGISTER_COMPONENT|SL_REGISTER_ASSET_LOADER|SL_REGISTRATION)\([A-Za-z0-9_:]+' \
             "$dir"/*.cpp | sed -E 's/^[A-Z_]+\(//' | sort -u)
done < <(git ls-files '*Module.cpp' | grep -vE '^(tests|bench|fuzz)/')

if [ $status -eq 0 ]; then echo "registration: every described type is added by its module"; fi
exit $status
