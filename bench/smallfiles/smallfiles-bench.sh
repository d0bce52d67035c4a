#!/usr/bin/env bash
# Small-file benchmark: the silent backup (`vaultwise -b<project>`, the
# archive verified as every backup is) against Info-ZIP `zip -r -6`,
# `zip -r -0` and `7zz a -tzip -mx1` on the same tree of small files, and the
# least any tool must do to read every file (`tar cf - . | cat > /dev/null`).
# Prints wall time, CPU time and peak memory of each, in rounds that take the
# tools in turn, so that the ratios compare runs made under the same load.
#
# Usage: bench/smallfiles/smallfiles-bench.sh [bin folder] [files]
#   bin folder: where vaultwise, lib7-zip32.so and vw_smallfiles_tree are
#               (default build/bin)
#   files:      100000 (default) or any other count, e.g. 1000000; always
#               in 1,000 folders
# Environment: VW_BENCH_DIR (work folder, default /tmp/vw-smallfiles-bench),
#              VW_BENCH_ROUNDS (default 3), VW_BENCH_PEERS (0: only ours and
#              the read limit, for a quick look).
set -euo pipefail

bin=$(realpath "${1:-build/bin}")
files=${2:-100000}
work=${VW_BENCH_DIR:-/tmp/vw-smallfiles-bench}
rounds=${VW_BENCH_ROUNDS:-3}
peers=${VW_BENCH_PEERS:-1}
tree="$work/tree-$files"
out="$work/out"
home="$work/home"

for tool in 7zz zip tar /usr/bin/time "$bin/vaultwise" "$bin/vw_smallfiles_tree"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

mkdir -p "$work" "$out"
if [[ ! -f "$tree.done" ]]; then
    echo "Making $files files in 1,000 folders under $tree ..."
    rm -rf "$tree"
    "$bin/vw_smallfiles_tree" "$tree" "$files"
    touch "$tree.done"
fi

# A private home for the program: its settings, one project on the tree,
# its history and work folders.
rm -rf "$home"
data="$home/.local/share/Halvorn/Vaultwise"
mkdir -p "$data/Projects" "$home/runtime" "$home/.config"
chmod 700 "$home/runtime"
printf '[Option]\nLanguage=1\nLoadPrevProject=false\n' > "$data/Vaultwise.ini"
printf '[Project]\nTitle=Bench\n[Root]\nRootFolder=%s\n[Write]\nBackupFolder=%s\n[Naming]\nPattern=Bench\n[Rule]\nFolderNest=true\nExcludes=*.bak,*.tmp\n[Archive]\nVerify=true\n' \
    "$tree" "$out" > "$data/Projects/Bench.vwp"

# The silent backup as a scheduler starts it: no display.
ours=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home"
      XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
      XDG_RUNTIME_DIR="$home/runtime" "$bin/vaultwise" -bBench)

# measure <label> <command...>: wall, CPU and peak memory of one run, kept
# per round.
declare -A walls cpus peaks
measure() {
    local label=$1
    shift
    rm -f "$out"/*
    /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" "$@" > "$work/$label.log" 2>&1 || {
        echo "$label failed:" >&2; tail -n 20 "$work/$label.log" >&2; exit 1; }
    read -r wall user system peak < "$work/time.txt"
    walls[$label]+="$wall "
    cpus[$label]+=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f ", u + s }')
    peaks[$label]+="$((peak / 1024)) "
}

# Smallest and median of a list of numbers.
best() { tr ' ' '\n' <<< "$1" | grep . | sort -g | head -n1; }
median() { tr ' ' '\n' <<< "$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

labels=(ours read-all)
(( peers )) && labels=(ours zip-6 zip-0 7zz-mx1 read-all)
echo "Tree: $files files in 1,000 folders, $(du -sb "$tree" | cut -f1) bytes in $tree"
echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
# Once through the tree, so that every round finds it in the page cache.
(cd "$tree" && tar cf - . | cat > /dev/null)
ratios=""
for ((round = 1; round <= rounds; ++round)); do
    measure ours "${ours[@]}"
    entries=$(unzip -Z1 "$out/Bench.zip" | wc -l)
    [[ $entries -eq $files ]] || { echo "the archive holds $entries entries, not $files" >&2; exit 1; }
    if (( peers )); then
        measure zip-6 bash -c "cd '$tree' && zip -r -6 -q '$out/zip6.zip' ."
        measure zip-0 bash -c "cd '$tree' && zip -r -0 -q '$out/zip0.zip' ."
        measure 7zz-mx1 bash -c "cd '$tree' && 7zz a -tzip -mx1 -bd '$out/7zz.zip' ."
        w=(${walls[ours]})
        z=(${walls[zip-6]})
        ratios+=$(awk -v a="${w[-1]}" -v b="${z[-1]}" 'BEGIN { printf "%.3f ", a / b }')
    fi
    measure read-all bash -c "cd '$tree' && tar cf - . | cat > /dev/null"
    w=(${walls[ours]})
    echo "round $round: ours ${w[-1]} s"
done
rm -f "$out"/*

echo
printf '%-10s %12s %12s %12s %12s\n' tool best_wall_s median_wall_s median_cpu_s peak_MB
for label in "${labels[@]}"; do
    printf '%-10s %12s %12s %12s %12s\n' "$label" "$(best "${walls[$label]}")" \
        "$(median "${walls[$label]}")" "$(median "${cpus[$label]}")" \
        "$(tr ' ' '\n' <<< "${peaks[$label]}" | grep . | sort -n | tail -n1)"
done
echo
echo "walls per round (s):"
for label in "${labels[@]}"; do printf '  %-10s %s\n' "$label" "${walls[$label]}"; done
if (( peers )); then
    echo "ours/zip-6 wall per round: $ratios(median $(median "$ratios"); target <= 0.5 at 100,000 files)"
fi
echo "ours/read-all wall (medians): $(awk -v a="$(median "${walls[ours]}")" -v b="$(median "${walls[read-all]}")" 'BEGIN { printf "%.2f", a / b }')"
echo "ours peak memory: $(tr ' ' '\n' <<< "${peaks[ours]}" | grep . | sort -n | tail -n1) MB (target <= 256 at 1,000,000 files)"
