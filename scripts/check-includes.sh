#!/usr/bin/env bash
# Checks every #include "..." of the C and C++ sources below ROOT against the
# table "Include directions" of MAP (docs/architecture.md), so that the page
# and the code cannot disagree.
#
#   check-includes.sh MAP ROOT [ALLOWLIST]
#
# A table row names a folder ("engine/") or a file ("app/main.cpp") and what
# its files may include: folders, or single files. The most specific row
# applies; a file may always include files of its own row's folder. An include
# is resolved as the compiler would: beside the including file first, else
# from ROOT; a name without a folder that is not beside the file is the one
# file of that name in the tree (reached through an include directory).
# Headers found nowhere (generated ones, ui_*.h, *.moc) are not checked.
# Folders holding a CMakeCache.txt (build trees) and hidden folders are
# skipped.
#
# ALLOWLIST holds lines "FILE INCLUDE" for includes that break the table and
# are on their way out; an entry that matches no include fails the check too,
# so the list is emptied as they go.
#
# Prints "FILE:LINE: ..." for every include that breaks the table, every
# source file without a row and every stale allow-list entry, and exits 1;
# exits 0 when there are none, 2 on a usage error.
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 ]]; then
    echo "usage: check-includes.sh MAP ROOT [ALLOWLIST]" >&2
    exit 2
fi
map=$1
root=$2
allowlist=${3:-/dev/null}
for f in "$map" "$allowlist"; do
    if [[ ! -r "$f" ]]; then
        echo "check-includes.sh: cannot read $f" >&2
        exit 2
    fi
done
if [[ ! -d "$root" ]]; then
    echo "check-includes.sh: no folder $root" >&2
    exit 2
fi
# Messages name the files as given; the reading happens inside ROOT.
shown_map=$map
shown_allowlist=$allowlist
map=$(realpath "$map")
allowlist=$(realpath "$allowlist")

cd "$root"
find . -mindepth 1 \( -type d \( -name '.*' -o -exec test -e '{}/CMakeCache.txt' \; \) \) -prune \
    -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print |
    sed 's|^\./||' | LC_ALL=C sort |
    awk -v map="$map" -v allowlist="$allowlist" -v shownMap="$shown_map" \
        -v shownAllowlist="$shown_allowlist" '
function dirname(path) { return path ~ /\// ? substr(path, 1, match(path, /\/[^\/]*$/) - 1) : "" }
function basename(path) { sub(/.*\//, "", path); return path }
# "a/./b/../c" -> "a/c"; a path that climbs above ROOT keeps its "..".
function normalized(path,    parts, n, i, out, k) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".")
            continue
        if (parts[i] == ".." && k > 0 && out[k] != "..") {
            k--
            continue
        }
        out[++k] = parts[i]
    }
    path = ""
    for (i = 1; i <= k; i++)
        path = path (i > 1 ? "/" : "") out[i]
    return path
}
# True when `path` is the entry `entry`: a folder ("x/") holds it, a file is it.
function covers(entry, path) {
    return entry ~ /\/$/ ? substr(path, 1, length(entry)) == entry : path == entry
}
function rowOf(file,    r, best) {
    best = 0
    for (r = 1; r <= rows; r++) {
        if (covers(source[r], file) && (best == 0 || length(source[r]) > length(source[best])))
            best = r
    }
    return best
}
function ownFolder(r) { return source[r] ~ /\/$/ ? source[r] : dirname(source[r]) "/" }
function allowedFor(r, target,    i, n, entries) {
    if (covers(ownFolder(r), target))
        return 1
    n = split(allowed[r], entries, " ")
    for (i = 1; i <= n; i++) {
        if (covers(entries[i], target))
            return 1
    }
    return 0
}
function mayText(r,    text) {
    text = allowed[r]
    gsub(/ /, ", ", text)
    return text == "" ? "nothing else" : text
}
BEGIN {
    # The table: the rows below the heading "Include directions", up to the
    # next heading. First cell: the folder or file; last cell: what it may
    # include, each in backquotes.
    while ((getline line < map) > 0) {
        if (line ~ /^#+ /) {
            inTable = line ~ /^#+ Include directions/
            continue
        }
        if (!inTable || line !~ /^\|/ || line ~ /^\|[ :|-]+\|?[ ]*$/)
            continue
        ncells = split(line, cells, "|")
        first = cells[2]
        last = cells[ncells] ~ /^[ ]*$/ ? cells[ncells - 1] : cells[ncells]
        if (first !~ /`/)
            continue # the header row
        gsub(/^[^`]*`|`.*$/, "", first)
        entries = ""
        while (match(last, /`[^`]+`/)) {
            entries = entries (entries == "" ? "" : " ") substr(last, RSTART + 1, RLENGTH - 2)
            last = substr(last, RSTART + RLENGTH)
        }
        source[++rows] = first
        allowed[rows] = entries
    }
    close(map)
    if (rows == 0) {
        print shownMap ": no table below a heading \"Include directions\""
        exit 1
    }
    while ((getline line < allowlist) > 0) {
        allowLineNo++
        if (line ~ /^[ \t]*(#|$)/)
            continue
        split(line, pair, /[ \t]+/)
        exception[pair[1] " " pair[2]] = 0
        exceptionAt[allowLineNo] = pair[1] " " pair[2]
    }
}
{ files[++count] = $0; known[$0] = 1; byName[basename($0)] = byName[basename($0)] " " $0 }
END {
    if (rows == 0)
        exit 1
    failures = 0
    for (f = 1; f <= count; f++) {
        file = files[f]
        r = rowOf(file)
        if (r == 0) {
            print file ": no row for this file in the include table of " shownMap
            failures++
            continue
        }
        lineNo = 0
        while ((getline line < file) > 0) {
            lineNo++
            if (line !~ /^[ \t]*#[ \t]*include[ \t]*"/)
                continue
            name = line
            sub(/^[^"]*"/, "", name)
            sub(/".*$/, "", name)
            beside = normalized((dirname(file) == "" ? "" : dirname(file) "/") name)
            if (beside in known) {
                targets = beside
            } else if (name ~ /\//) {
                targets = normalized(name)
            } else if (basename(name) in byName) {
                targets = substr(byName[basename(name)], 2)
            } else {
                continue # generated, or not part of the tree
            }
            # Of several files of that name, the one the include reaches is
            # unknown here: any allowed one will do.
            n = split(targets, candidates, " ")
            ok = 0
            for (i = 1; i <= n && !ok; i++)
                ok = allowedFor(r, candidates[i])
            if (ok)
                continue
            key = file " " name
            if (key in exception) {
                exception[key]++
                continue
            }
            printf "%s:%d: forbidden include \"%s\": %s may include %s\n", file, lineNo, name,
                   source[r], mayText(r)
            failures++
        }
        close(file)
    }
    for (n = 1; n <= allowLineNo; n++) {
        if ((n in exceptionAt) && exception[exceptionAt[n]] == 0) {
            split(exceptionAt[n], pair, " ")
            printf "%s:%d: allow-list entry \"%s\" matches no forbidden include of %s\n",
                   shownAllowlist, n, pair[2], pair[1]
            exception[exceptionAt[n]] = -1
            failures++
        }
    }
    if (failures > 0) {
        printf "%d problem(s) with the include table of %s\n", failures, shownMap
        exit 1
    }
}'
