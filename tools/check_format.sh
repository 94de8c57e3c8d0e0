#!/usr/bin/env bash
# Checks the C++ sources against .clang-format.
#   tools/check_format.sh              every tracked .h/.cpp; exit 1 naming the files that differ
#   tools/check_format.sh --fix        reformat every tracked .h/.cpp in place
#   tools/check_format.sh BASE         only the lines changed since BASE (quick, while editing)
#   tools/check_format.sh --fix BASE   reformat only the lines changed since BASE
# The whole tree follows the file, so CI checks all of it (the first form).
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
if [ "${1:-}" = "--fix" ]; then fix=1; shift; fi
base=${1:-}

if [ -z "$base" ]; then
  formatter=$(command -v clang-format || command -v clang-format-14 || true)
  if [ -z "$formatter" ]; then
    echo "format: clang-format is missing (Debian: clang-format)" >&2
    exit 2
  fi
  if [ $fix -eq 1 ]; then
    git ls-files -z '*.h' '*.cpp' | xargs -0 "$formatter" -i
    echo "format: every C++ file reformatted"
    exit 0
  fi
  # One run over every file; clang-format names each file that would change in its messages.
  off=$(git ls-files -z '*.h' '*.cpp' | xargs -0 "$formatter" --dry-run --Werror 2>&1 |
          sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u || true)
  if [ -n "$off" ]; then
    printf '  %s\n' $off
    echo "format: the files above differ from .clang-format (tools/check_format.sh --fix)"
    exit 1
  fi
  echo "format: every C++ file follows .clang-format"
  exit 0
fi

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
