#!/usr/bin/env bash
# Archive benchmark: our archiver library (through its C entry, driven by
# vw_archive_driver) against `7zz a -tzip` and Info-ZIP `zip -6` on the same
# files, in one run. Prints wall time, CPU time, peak memory and archive size
# of each, and the ratios ours/theirs; then the cost of encryption (ours with
# ZipCrypto and with AES-256 against ours without). A second run adds a 3 GB file to the
# tree to show that our peak memory stays bounded.
#
# Usage: bench/archive/archive-bench.sh [folder with lib7-zip32.so and vw_archive_driver]
# Environment: VW_BENCH_DIR (work folder, default /tmp/vw-archive-bench),
#              VW_BENCH_CORPUS_MB (default 400), VW_BENCH_BIG_MB (default 3072, 0 skips).
set -euo pipefail

bin=$(realpath "${1:-build/bin}")
work=${VW_BENCH_DIR:-/tmp/vw-archive-bench}
corpus_mb=${VW_BENCH_CORPUS_MB:-400}
big_mb=${VW_BENCH_BIG_MB:-3072}
driver="$bin/vw_archive_driver"
corpus="$work/corpus"
out="$work/out"

source "$(dirname "${BASH_SOURCE[0]}")/../benchlib.sh"

for tool in 7zz zip /usr/bin/time "$driver"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

# One list, in the three forms: ours (quoted, "\" separators, CR LF, UTF-8),
# and plain relative names for 7zz and zip.
write_lists() {
    (cd "$corpus" && find . -type f -printf '%P\n' | sort) > "$work/names.txt"
    sed -e 's|/|\\|g' -e 's|.*|"&"\r|' "$work/names.txt" > "$work/ziplist.lst"
}

# ours <label> <archive> <base folder> <list file> [options]
ours() {
    rm -f "$2"
    measure "$1" "$2" "$driver" "a -tzip \"$2\" -r- ${5:-} \"$3\\\" @\"$4\" -scsUTF-8"
}

report() {
    printf '%-14s %9s %9s %9s %14s\n' tool wall_s cpu_s peak_MB archive_bytes
    local label
    for label in "$@"; do
        printf '%-14s %9.2f %9.2f %9d %14d\n' "$label" "${wall[$label]}" "${cpu[$label]}" \
            "${peak[$label]}" "${size[$label]}"
    done
}

mkdir -p "$work" "$out"
build_corpus
write_lists
files=$(wc -l < "$work/names.txt")
bytes=$(cd "$corpus" && tr '\n' '\0' < "$work/names.txt" | du -cb --files0-from=- | tail -n1 | cut -f1)
echo "Corpus: $files files, $((bytes / 1048576)) MB in $corpus"
echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo

ours ours "$out/ours.zip" "$corpus" "$work/ziplist.lst"
# Verification: the archive read back completely through the "t" command, as
# every backup does before the archive takes its name.
KEEP_ARCHIVE=1 measure verify "$out/ours.zip" "$driver" "t \"$out/ours.zip\""
measure 7zz "$out/7zz.zip" bash -c "cd '$corpus' && 7zz a -tzip -bd '$out/7zz.zip' @'$work/names.txt'"
measure zip-6 "$out/zip6.zip" bash -c "cd '$corpus' && zip -6 -q '$out/zip6.zip' -@ < '$work/names.txt'"
report ours 7zz zip-6
echo
echo "ours/7zz:   wall $(ratio "${wall[ours]}" "${wall[7zz]}") (target <= 0.25)," \
     "size $(ratio "${size[ours]}" "${size[7zz]}")"
echo "ours/zip-6: wall $(ratio "${wall[ours]}" "${wall[zip-6]}") (target <= 0.4)," \
     "size $(ratio "${size[ours]}" "${size[zip-6]}") (target <= 1)"
echo "ours peak memory: ${peak[ours]} MB (target < 256)"
verified=$(awk -v a="${wall[ours]}" -v b="${wall[verify]}" 'BEGIN { print a + b }')
echo "verification: wall ${wall[verify]} s, cpu ${cpu[verify]} s; ours with verification/ours without:" \
     "$(ratio "$verified" "${wall[ours]}") (target <= 1.15)"

# Encryption: the same archive with each method, and read back with it.
password=bench-password-20ch
ours zipcrypto "$out/zipcrypto.zip" "$corpus" "$work/ziplist.lst" "-p$password -mem=ZipCrypto"
ours aes256 "$out/aes256.zip" "$corpus" "$work/ziplist.lst" "-p$password -mem=AES256"
KEEP_ARCHIVE=1 measure verify-aes256 "$out/aes256.zip" "$driver" "t \"$out/aes256.zip\" -p$password"
echo
report ours zipcrypto aes256 verify verify-aes256
echo "zipcrypto/none: wall $(ratio "${wall[zipcrypto]}" "${wall[ours]}"), cpu $(ratio "${cpu[zipcrypto]}" "${cpu[ours]}")"
echo "aes256/none:    wall $(ratio "${wall[aes256]}" "${wall[ours]}"), cpu $(ratio "${cpu[aes256]}" "${cpu[ours]}")"
echo "verification aes256/none: wall $(ratio "${wall[verify-aes256]}" "${wall[verify]}")"

if (( big_mb > 0 )); then
    # Real data rather than zeros: the corpus's libraries repeated. The tree
    # is the work folder: the corpus and the large file beside it.
    big="$work/big.bin"
    if [[ ! -f "$big" || $(stat -c %s "$big") -ne $((big_mb * 1048576)) ]]; then
        while cat "$corpus"/lib/*; do :; done 2>/dev/null | head -c "$((big_mb * 1048576))" > "$big"
    fi
    { sed 's|^"|"corpus\\|' "$work/ziplist.lst"; printf '"big.bin"\r\n'; } > "$work/ziplist-big.lst"
    echo
    echo "With a $big_mb MB file in the tree:"
    ours ours+big "$out/ours-big.zip" "$work" "$work/ziplist-big.lst"
    report ours+big
    echo "ours peak memory with the large file: ${peak[ours+big]} MB (target < 256)"
fi
rm -f "$out"/*.zip
