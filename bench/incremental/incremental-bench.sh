#!/usr/bin/env bash
# Incremental benchmark: the real program (-b) on the corpus. A full backup
# of a project with full backups only, the first (full) backup of an
# incremental project (it also reads every file for the manifest's CRC-32),
# then, after changing 10 files, its incremental backup. Prints wall time
# and archive size of each, and the incremental backup as a fraction of the
# full one.
#
# Usage: bench/incremental/incremental-bench.sh [folder with vaultwise]
# Environment: VW_BENCH_DIR (work folder, default /tmp/vw-incremental-bench),
#              VW_BENCH_CORPUS_MB (default 400).
set -euo pipefail

bin=$(realpath "${1:-build/bin}")
work=${VW_BENCH_DIR:-/tmp/vw-incremental-bench}
corpus_mb=${VW_BENCH_CORPUS_MB:-400}
corpus="$work/corpus"
backup="$work/backup"
home="$work/home"

source "$(dirname "${BASH_SOURCE[0]}")/../benchlib.sh"

for tool in /usr/bin/time "$bin/vaultwise"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

mkdir -p "$work"
build_corpus
rm -rf "$home" "$backup"
data="$home/data/Halvorn/Vaultwise"
mkdir -p "$data/Projects" "$backup" "$home/config" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime"
printf '[Option]\nLanguage=1\nLoadPrevProject=false\n' > "$data/Vaultwise.ini"

# project <name> <pattern> <archive group lines>
project() {
    printf '[Project]\nTitle=%s\n[Root]\nRootFolder=%s\n[Write]\nBackupFolder=%s\n[Naming]\nPattern=%s\nCounter=0\n[Rule]\nFolderNest=true\n[Archive]\n%b' \
        "$1" "$corpus" "$backup" "$2" "$3" > "$data/Projects/$1.vwp"
}
project Full Full ''
project Chain 'Chain<%c%T>' 'BackupType=Incremental\n'

files=$(find "$corpus" -type f | wc -l)
echo "Corpus: $files files, $(( $(du -sb "$corpus" | cut -f1) / 1048576 )) MB in $corpus"
echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo

measure full "$backup/Full.zip" env -u DISPLAY "$bin/vaultwise" -bFull
measure chain-full "$backup/Chain0F.zip" env -u DISPLAY "$bin/vaultwise" -bChain
# Ten files spread over the corpus, each one line longer.
find "$corpus" -type f | sort | awk -v n="$files" 'NR % int(n / 10) == 1' | head -n 10 |
    while read -r file; do echo "changed" >> "$file"; done
measure incremental "$backup/Chain1I.zip" env -u DISPLAY "$bin/vaultwise" -bChain

printf '%-12s %9s %9s %14s\n' run wall_s cpu_s archive_bytes
for label in full chain-full incremental; do
    printf '%-12s %9.2f %9.2f %14d\n' "$label" "${wall[$label]}" "${cpu[$label]}" "${size[$label]}"
done
echo
echo "incremental/full: size $(ratio "${size[incremental]}" "${size[full]}") (target <= 0.01)," \
     "wall $(ratio "${wall[incremental]}" "${wall[full]}") (target <= 0.1)"
echo "first backup of the incremental project/full: wall $(ratio "${wall[chain-full]}" "${wall[full]}")"
