#!/usr/bin/env bash
# Formats every tracked C and C++ file (.cpp, .h, .c) with clang-format and
# the repository's .clang-format; with --check changes nothing and fails,
# naming each place, when a file is not formatted.
#
#   format.sh [--check]
set -euo pipefail

mode=(-i)
if [[ "${1:-}" == "--check" ]]; then
    mode=(--dry-run --Werror)
elif [[ $# -gt 0 ]]; then
    echo "usage: format.sh [--check]" >&2
    exit 2
fi
if ! command -v clang-format > /dev/null; then
    echo "format.sh: clang-format is missing (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
cd "$(dirname "$0")/.."
if ! git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    echo "format.sh: $(pwd) is not a git checkout; the files to format are the tracked ones" >&2
    exit 2
fi
git ls-files -z -- '*.cpp' '*.h' '*.c' | xargs -0 -r clang-format --style=file "${mode[@]}"
