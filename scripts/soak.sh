#!/usr/bin/env bash
# Builds the release preset and plays LEVELS levels back to back in one process (menu, level grid, autopilot,
# retry / next / home on the result screens), printing resident memory along the way, the results and any
# error-log line the game's flow does not explain. The game's own log goes to build/release/soak.log.
# Usage: scripts/soak.sh [LEVELS]   (default 1000; exit code 0 when the run passed)
set -euo pipefail

levels="${1:-1000}"
if ! [[ "$levels" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [LEVELS]   (a positive number of levels, default 1000)" >&2
    exit 2
fi

cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
mkdir -p build/release
if ! cmake --build --preset release -j"$(nproc)" --target cashvan_bench >build/release/soak-build.log 2>&1; then
    tail -n 40 build/release/soak-build.log >&2
    echo "soak: the release build failed (whole log: build/release/soak-build.log)" >&2
    exit 1
fi

echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
build/release/cashvan_bench --soak "$levels" 2>build/release/soak.log
