#!/usr/bin/env bash
# Compiles the archive reader (archiver/reader, plain C on zlib) for Windows
# with the MinGW-w64 cross compiler against its zlib: a real compile to
# object files, with the warnings of the CMake build as errors, and a link,
# since restore and the Windows self-extractor build on the same sources.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

cc=${VW_WINDOWS_CC:-x86_64-w64-mingw32-gcc}
if ! command -v "$cc" >/dev/null; then
    echo "windows-reader-check: $cc not found (Debian package gcc-mingw-w64-x86-64-posix)" >&2
    exit 1
fi
if ! echo '#include <zlib.h>' | "$cc" -E -x c - >/dev/null 2>&1; then
    echo "windows-reader-check: no zlib for $cc (Debian package libz-mingw-w64-dev)" >&2
    exit 1
fi

objects=$(mktemp -d)
trap 'rm -rf "$objects"' EXIT

failed=0
for source in archiver/reader/*.c; do
    object="$objects/$(basename "$source" .c).o"
    if "$cc" -std=c11 -Wall -Wextra -Werror -O2 -Iarchiver/reader -c "$source" -o "$object"; then
        echo "windows-reader-check: $source ok"
    else
        echo "windows-reader-check: $source FAILED" >&2
        failed=1
    fi
done
# Linked into a DLL with the static zlib, so that a C library function that
# Windows lacks shows as an undefined symbol.
if [[ $failed -eq 0 ]]; then
    if "$cc" -shared -o "$objects/zipreader.dll" "$objects"/*.o -Wl,-Bstatic -lz -Wl,--no-undefined; then
        echo "windows-reader-check: linked"
    else
        echo "windows-reader-check: linking FAILED" >&2
        failed=1
    fi
fi
exit $failed
