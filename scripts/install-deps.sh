#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Vaultwise need,
# only those that are missing. Needs root (or sudo) when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-l10n-tools qt6-translations-l10n libgl1-mesa-dev
    libqt6sql6-sqlite
    libdeflate-dev zlib1g-dev nettle-dev libquazip1-qt6-dev
    unzip zip 7zip libarchive-tools time dbus-daemon
    systemd  # systemd-escape names timer instances; systemd-analyze checks units in tests
    xvfb xauth imagemagick
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
    gcc-mingw-w64-x86-64 wine wine64
    clang libclang-rt-14-dev
    clang-format  # make format and the test format_check
)

# Japanese: the language setting of Vaultwise.ini ([Option] Language=0; group
# and key in any letter case) or a Japanese system locale. Without CJK fonts
# the Japanese interface shows empty boxes.
settings="${XDG_DATA_HOME:-$HOME/.local/share}/Halvorn/Vaultwise/Vaultwise.ini"
japanese_setting() {
    [[ -r "$settings" ]] || return 1
    awk -F= '
        /^[ \t]*\[/ { group = tolower($0); gsub(/[ \t\[\]\r]/, "", group); next }
        group == "option" {
            key = tolower($1); gsub(/[ \t]/, "", key)
            value = $2; gsub(/[ \t\r]/, "", value)
            if (key == "language") found = value
        }
        END { exit found == "0" ? 0 : 1 }' "$settings"
}
japanese_locale() {
    local locale="${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}"
    [[ "$locale" == ja* ]]
}
if japanese_setting || japanese_locale; then
    packages+=(fonts-noto-cjk)
fi

# --list prints the packages this machine needs, one a line, and installs nothing.
if [[ "${1:-}" == "--list" ]]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
