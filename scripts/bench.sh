#!/usr/bin/env bash
# Builds the benchmarks (release preset) and runs them: the table on the terminal, the figures in
# bench/report.json, then each figure next to its target.
# Usage: scripts/bench.sh [GOOGLE BENCHMARK FLAGS...]   e.g. scripts/bench.sh --benchmark_filter=BM_Ui
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
# The window packages too: the rendered frame is measured under a virtual display.
bash scripts/setup.sh --with-window
cmake --preset release >/dev/null
# The game itself as well: the rendered-frame and memory figures run it as a child process.
cmake --build --preset release -j"$(nproc)" --target cashvan_bench cashvan

report=bench/report.json
build/release/cashvan_bench --benchmark_out="$report" --benchmark_out_format=json "$@"
echo
echo "Figures against their targets (from $report):"
build/release/cashvan_bench --summary "$report"
