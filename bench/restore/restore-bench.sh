#!/usr/bin/env bash
# Restore benchmark: `vaultwise --restore` against `unzip` and `7zz x` on the
# same archive of the corpus (made once with `zip -6`), in one run. Each
# round restores with all three, one after the other, into an empty folder;
# the best wall time of each over the rounds is compared. Prints wall time,
# CPU time and peak memory, and the ratios ours/theirs; the first restore of
# ours is compared byte for byte with the first of unzip (not with the
# corpus: zip leaves out the corpus's dangling links).
#
# Usage: bench/restore/restore-bench.sh [folder with vaultwise]
# Environment: VW_BENCH_DIR (work folder, default /tmp/vw-restore-bench),
#              VW_BENCH_CORPUS_MB (default 400), VW_BENCH_ROUNDS (default 3).
set -euo pipefail

bin=$(realpath "${1:-build/bin}")
work=${VW_BENCH_DIR:-/tmp/vw-restore-bench}
corpus_mb=${VW_BENCH_CORPUS_MB:-400}
rounds=${VW_BENCH_ROUNDS:-3}
corpus="$work/corpus"
archive="$work/corpus.zip"
into="$work/restored"

source "$(dirname "${BASH_SOURCE[0]}")/../benchlib.sh"

for tool in 7zz zip unzip /usr/bin/time "$bin/vaultwise"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

mkdir -p "$work"
build_corpus
if [[ ! -f "$archive" ]]; then
    (cd "$corpus" && zip -6 -q -r "$archive.part" .) && mv "$archive.part" "$archive"
fi
files=$(find "$corpus" -type f | wc -l)
echo "Corpus: $files files, $(( $(du -sb "$corpus" | cut -f1) / 1048576 )) MB;" \
     "archive $(( $(stat -c %s "$archive") / 1048576 )) MB ($archive)"
echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo

declare -A best_wall best_cpu best_peak
restore_with() {
    local label=$1
    shift
    rm -rf "$into"
    mkdir -p "$into"
    KEEP_ARCHIVE=1 measure "$label" "$archive" "$@"
    if [[ -z ${best_wall[$label]:-} ]] ||
        awk -v a="${wall[$label]}" -v b="${best_wall[$label]}" 'BEGIN { exit !(a < b) }'; then
        best_wall[$label]=${wall[$label]}
        best_cpu[$label]=${cpu[$label]}
        best_peak[$label]=${peak[$label]}
    fi
}

for ((round = 1; round <= rounds; round++)); do
    restore_with ours env -u DISPLAY "$bin/vaultwise" --restore "$archive" --to "$into"
    if (( round == 1 )); then
        rm -rf "$work/ours-first"
        mv "$into" "$work/ours-first"
    fi
    restore_with unzip unzip -q -o "$archive" -d "$into"
    if (( round == 1 )); then
        diff -r "$work/ours-first" "$into" > "$work/diff.txt" || {
            echo "ours restored other bytes than unzip:" >&2; head "$work/diff.txt" >&2; exit 1; }
        rm -rf "$work/ours-first"
    fi
    restore_with 7zz 7zz x -y -bd "-o$into" "$archive"
    echo "round $round: ours ${wall[ours]} s, unzip ${wall[unzip]} s, 7zz ${wall[7zz]} s;" \
         "ours/unzip $(ratio "${wall[ours]}" "${wall[unzip]}")"
done
rm -rf "$into"

echo
printf '%-8s %9s %9s %9s\n' tool wall_s cpu_s peak_MB
for label in ours unzip 7zz; do
    printf '%-8s %9.2f %9.2f %9d\n' "$label" "${best_wall[$label]}" "${best_cpu[$label]}" \
        "${best_peak[$label]}"
done
echo
echo "ours/unzip: wall $(ratio "${best_wall[ours]}" "${best_wall[unzip]}") (target <= 0.6)"
echo "ours/7zz:   wall $(ratio "${best_wall[ours]}" "${best_wall[7zz]}")"
echo "ours peak memory: ${best_peak[ours]} MB"
