#!/usr/bin/env bash
# Long run of the save store's kill test: a writer process is killed with SIGKILL at random moments
# (10,000 times by default) and after the kills the save is checked for lost acknowledged writes,
# half-applied batches and integrity. Prints the figures at the end.
#
#   tools/store/kill_soak.sh [kills] [seed]      (build folder: $BUILD_DIR, default build/store-soak)
set -euo pipefail
cd "$(dirname "$0")/../.."
kills=${1:-10000}
seed=${2:-$RANDOM}
build=${BUILD_DIR:-build/store-soak}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target sl_store_tests -j "$(nproc)" >/dev/null
echo "store kill soak: $kills kills, seed $seed"
SL_STORE_KILLS=$kills SL_STORE_KILL_SEED=$seed \
  "$build/tests/engine/store/sl_store_tests" --gtest_filter='StoreKill.*' --gtest_brief=1
