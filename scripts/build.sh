#!/usr/bin/env bash
# Configures and builds one CMake preset: scripts/build.sh debug|release|asan|tsan
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 PRESET   (a configure preset of CMakePresets.json: debug, release, asan, tsan)" >&2
    exit 2
fi
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --preset "$1" && cmake --build --preset "$1" -j"$(nproc)"
