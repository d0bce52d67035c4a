# Shared by the benchmark scripts (sourced): the corpus, one measured run
# under GNU time, and ratios. Expects $work, $corpus and $corpus_mb.

# The corpus: /usr/include, /usr/share/doc and shared libraries up to the
# wanted size, copied once and reused by later runs.
build_corpus() {
    [[ -f "$work/corpus.done" ]] && return
    rm -rf "$corpus"
    mkdir -p "$corpus/include" "$corpus/doc" "$corpus/lib"
    cp -a /usr/include/. "$corpus/include/"
    cp -a /usr/share/doc/. "$corpus/doc/"
    local have want lib
    have=$(du -sb "$corpus" | cut -f1)
    want=$((corpus_mb * 1048576))
    while read -r lib; do
        (( have >= want )) && break
        cp "$lib" "$corpus/lib/"
        have=$(( have + $(stat -c %s "$lib") ))
    done < <(find /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -name '*.so*' -size -40M | sort)
    touch "$work/corpus.done"
}

# measure <label> <archive> <command...>: runs it under GNU time, stores the
# figures and the archive's size. The archive is left as it is, so that a
# command that reads it back can be measured too.
declare -A wall cpu peak size
measure() {
    local label=$1 archive=$2
    shift 2
    # KEEP_ARCHIVE=1: the command reads the archive rather than writing it.
    [[ -n ${KEEP_ARCHIVE:-} ]] || rm -f "$archive"
    sync
    /usr/bin/time -v -o "$work/time.txt" "$@" > "$work/$label.log" 2>&1 || {
        echo "$label failed:" >&2; tail -n 20 "$work/$label.log" >&2; exit 1; }
    local elapsed user system
    elapsed=$(grep 'Elapsed (wall clock)' "$work/time.txt" | awk '{print $NF}')
    user=$(grep 'User time' "$work/time.txt" | awk '{print $NF}')
    system=$(grep 'System time' "$work/time.txt" | awk '{print $NF}')
    wall[$label]=$(echo "$elapsed" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    cpu[$label]=$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')
    peak[$label]=$(( $(grep 'Maximum resident' "$work/time.txt" | awk '{print $NF}') / 1024 ))
    size[$label]=$(stat -c %s "$archive")
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'
}
