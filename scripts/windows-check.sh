#!/usr/bin/env bash
# Compiles the Windows sources with the MinGW-w64 cross compiler in
# syntax-only mode against the installed Qt headers, so that a typing error in
# Windows code fails here although the program is built and run on Linux.
#
# Checked: the Windows-only sources, and every program source with a
# Windows branch (one that tests Q_OS_WIN).
#
# Qt's headers installed for Linux serve as they are: with the cross compiler
# _WIN32 is defined, so Qt's system detection gives Q_OS_WIN and the headers
# take their Windows branches. They go in with -isystem, as in a normal build,
# so only our own code has to be free of warnings.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

cxx=${VW_WINDOWS_CXX:-x86_64-w64-mingw32-g++-posix}
qt=${VW_QT_HEADERS:-/usr/include/x86_64-linux-gnu/qt6}

if ! command -v "$cxx" >/dev/null; then
    echo "windows-check: $cxx not found (Debian package g++-mingw-w64-x86-64-posix)" >&2
    exit 1
fi
if [[ ! -f "$qt/QtCore/qglobal.h" ]]; then
    echo "windows-check: no Qt headers in $qt" >&2
    exit 1
fi

windows_only=(platform/windowsplatform.cpp)
mapfile -t sources < <({
    printf '%s\n' "${windows_only[@]}"
    grep -l 'Q_OS_WIN' app/*.cpp engine/*.cpp platform/*.cpp project/*.cpp settings/*.cpp \
        ui/*.cpp 2>/dev/null || true
} | sort -u)

# The same language level, warnings and definitions as the CMake build.
flags=(
    -std=c++17 -fsyntax-only -Wall -Wextra -Werror
    -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB
    -DQT_USE_QSTRINGBUILDER -DQT_NO_CAST_FROM_BYTEARRAY -DQT_DISABLE_DEPRECATED_BEFORE=0x060000
    '-DVW_VERSION_TEXT="0.0.0"' # any text literal serves a syntax check
    -I"$root"
    -isystem "$qt" -isystem "$qt/QtCore" -isystem "$qt/QtGui" -isystem "$qt/QtWidgets"
)

failed=0
for source in "${sources[@]}"; do
    if "$cxx" "${flags[@]}" "$source"; then
        echo "windows-check: $source ok"
    else
        echo "windows-check: $source FAILED" >&2
        failed=1
    fi
done
exit $failed
