#!/usr/bin/env bash
# Installs what the tests need, builds under AddressSanitizer/UBSan and runs the whole suite.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh --with-window
bash scripts/build.sh asan
# Last, so that the output ends with ctest's summary; an empty suite counts as a failure.
exec ctest --preset asan -j"$(nproc)" --no-tests=error
