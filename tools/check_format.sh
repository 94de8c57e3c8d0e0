#!/usr/bin/env bash
# Checks the C++ lines changed since BASE (default: main) against .clang-format, so that new and
# edited code follows it without reformatting whole files that others are changing.
#   tools/check_format.sh [BASE]     report, exit 1 when a changed line is off
#   tools/check_format.sh --fix [BASE]  reformat the changed lines in place
# The one-off reformat of the whole tree (clang-format -i on every file) is left for a moment
# when no other work is open, since it touches nearly every line.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
if [ "${1:-}" = "--fix" ]; then fix=1; shift; fi
base=${1:-main}

diff_tool=$(command -v clang-format-diff || command -v clang-format-diff-14 || true)
if [ -z "$diff_tool" ]; then
  echo "format: clang-format-diff is missing (Debian: clang-format)" >&2
  exit 2
fi

changes=$(git diff -U0 --no-color "$(git merge-base "$base" HEAD)" -- '*.h' '*.cpp')
if [ -z "$changes" ]; then echo "format: no C++ changes since $base"; exit 0; fi
if [ $fix -eq 1 ]; then
  printf '%s\n' "$changes" | "$diff_tool" -p1 -i
  echo "format: changed lines reformatted"
  exit 0
fi
out=$(printf '%s\n' "$changes" | "$diff_tool" -p1)
if [ -n "$out" ]; then
  printf '%s\n' "$out"
  echo "format: the lines above differ from .clang-format (tools/check_format.sh --fix $base)"
  exit 1
fi
echo "format: the changed lines follow .clang-format"
