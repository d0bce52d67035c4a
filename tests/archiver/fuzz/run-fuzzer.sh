#!/usr/bin/env bash
# Runs the reader's fuzzer for a bounded time over seeds that the seed maker
# writes with this archiver library. Inputs that crash it are kept in
# <work>/crashes; each becomes a fixture of the reader's tests.
#   run-fuzzer.sh <fuzzer> <seed maker> <work folder> [seconds]
set -euo pipefail

fuzzer=$1
seeds=$2
work=$3
seconds=${4:-60}

rm -rf "$work"
mkdir -p "$work/seeds" "$work/corpus" "$work/crashes"
# The seed maker is built with the sanitizers of the C++ build; Qt's
# one-time allocations are not leaks of ours.
ASAN_OPTIONS=detect_leaks=0 "$seeds" "$work/seeds"
ls -l "$work/seeds"
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/crashes/" "$work/corpus" "$work/seeds"
