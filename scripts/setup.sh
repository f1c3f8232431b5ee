#!/usr/bin/env bash
# Installs the Debian packages the project needs (scripts/packages.txt), only those missing.
# Usage: scripts/setup.sh [--with-window] [--with-fuzz] [--with-package] [--with-web] [--with-web-npm] [--with-peer] [--all]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
list="$here/packages.txt"

usage() {
    echo "usage: $0 [--with-window] [--with-fuzz] [--with-package] [--with-web] [--with-web-npm] [--with-peer] [--all]"
    echo "  installs the [build] group of $list, plus the named optional groups"
    echo "  (--with-peer: the peer engine that scripts/bench.sh runs side by side; not part of --all)"
}

groups=(build)
for arg in "$@"; do
    case "$arg" in
    --with-window) groups+=(window) ;;
    --with-fuzz) groups+=(fuzz) ;;
    --with-peer) groups+=(peer) ;;
    --with-package) groups+=(package) ;;
    --with-web) groups+=(web) ;;
    --with-web-npm) groups+=(webnpm) ;;
    --all) groups=(build window fuzz package web) ;;
    -h | --help)
        usage
        exit 0
        ;;
    *)
        echo "setup: unknown option '$arg'" >&2
        usage >&2
        exit 2
        ;;
    esac
done

# The packages of the chosen groups, in file order.
wanted=()
current=""
while read -r line; do
    line="${line%%#*}"
    [[ -z "${line//[[:space:]]/}" ]] && continue
    if [[ "$line" =~ ^\[([a-z]+)\]$ ]]; then
        current="${BASH_REMATCH[1]}"
        continue
    fi
    for g in "${groups[@]}"; do
        if [[ "$g" == "$current" ]]; then
            read -r -a names <<<"$line"
            wanted+=("${names[@]}")
        fi
    done
done <"$list"

installed() {
    [[ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" == "installed" ]]
}

missing=()
for p in "${wanted[@]}"; do
    installed "$p" || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "setup: nothing is missing (${#wanted[@]} packages of group(s) ${groups[*]} are installed)"
    exit 0
fi

install=(apt-get install -y --no-install-recommends "${missing[@]}")
if [[ $EUID -eq 0 ]]; then
    as_root=(env DEBIAN_FRONTEND=noninteractive)
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
else
    echo "setup: missing ${missing[*]}; installing needs root and sudo is not installed. Run, with sudo or as root:" >&2
    echo "  sudo apt-get update && sudo DEBIAN_FRONTEND=noninteractive ${install[*]}" >&2
    exit 1
fi

echo "setup: installing ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" "${install[@]}"

still=()
for p in "${missing[@]}"; do
    installed "$p" || still+=("$p")
done
if [[ ${#still[@]} -gt 0 ]]; then
    echo "setup: still missing after apt-get: ${still[*]}" >&2
    exit 1
fi
echo "setup: installed ${#missing[@]} package(s)"
