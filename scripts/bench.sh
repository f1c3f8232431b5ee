#!/usr/bin/env bash
# Builds the benchmarks (release preset) and runs them: the tables on the terminal, the figures in
# bench/report.json, then each figure next to its target. The benchmarks run in groups side by side (each
# group is one process on one core; the rendered frames use a few more), and so does the peer engine's
# scene when its folder (../shared/peer-godot, or $CASHVAN_PEER_DIR) and its package are there.
# Usage: scripts/bench.sh                                 everything, in groups
#        scripts/bench.sh [GOOGLE BENCHMARK FLAGS...]     one process, e.g. --benchmark_filter=BM_Ui
set -euo pipefail

start=$(date +%s%N)
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
peer_dir=${CASHVAN_PEER_DIR:-$root/../shared/peer-godot}

# The window packages too: the rendered frame is measured under a virtual display. The peer's engine only
# when its scene is there to run.
setup=(--with-window)
[[ -x "$peer_dir/run.sh" ]] && setup+=(--with-peer)
bash scripts/setup.sh "${setup[@]}"
cmake --preset release >/dev/null
# The game itself as well: the rendered-frame and memory figures run it as a child process, the window's
# launch its build with the test players (which can be told to quit after its first frames).
cmake --build --preset release -j"${JOBS:-$(nproc)}" --target cashvan_bench cashvan cashvan_testplay_bin

bench=build/release/cashvan_bench
report=bench/report.json
if [[ $# -gt 0 ]]; then
    "$bench" --benchmark_out="$report" --benchmark_out_format=json "$@"
    echo
    echo "Figures against their targets (from $report):"
    "$bench" --summary "$report"
    exit 0
fi

out=$(mktemp -d /tmp/cashvan-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT

# Two rounds of processes side by side. The first is the comparison: our simulation frames and playthrough
# together with the peer's scene, so that both sides run on an equally busy machine (four processes: our
# traffic, our playthrough, the peer's small cases over three repeats, its large case once: its repeats agree
# within a few per cent, and three would take longer than everything else). The second round is everything
# else: scene loads, rendered frames, memory, the rest. The launches go last, alone, as a player's launch
# meets a quiet machine.
peer_args=()
peer_pids=()
if [[ ! -x "$peer_dir/run.sh" ]]; then
    peer_args=(--peer-skipped "no peer scene at $peer_dir")
elif ! command -v godot3-server >/dev/null; then
    peer_args=(--peer-skipped "godot3-server is not installed (scripts/setup.sh --with-peer)")
else
    peer_runs=("small:0 20 200:3" "large:2000:1")
    for r in "${peer_runs[@]}"; do
        IFS=: read -r tag cars repeats <<<"$r"
        CARS="$cars" REPEATS="$repeats" OUT="$out/peer-$tag" bash "$peer_dir/run.sh" \
            >"$out/peer-$tag.md" 2>"$out/peer-$tag.log" &
        peer_pids+=("$!:$tag")
    done
fi

# Every benchmark in exactly one group (round:name:filter); what no group names goes to the last one.
groups=(
    "1:traffic:^BM_GunfightSimulationFrame/"
    "1:play:^BM_HeadlessPlaythrough"
    "2:load:^BM_GameplaySceneLoad"
    "2:render:^BM_RenderedFrameXvfb/"
    "2:render-lighter:^BM_RenderedFrameXvfbLighter"
    "2:memory:^BM_PeakResidentMemoryDuringPlay"
    "3:launch:^BM_Launch"
)
named=""
for g in "${groups[@]}"; do
    f=${g#*:}
    named+="${named:+|}(${f#*:})"
done
rest=$("$bench" --benchmark_list_tests | grep -Ev "$named" | sed 's/[][().*+?^$|\\]/\\&/g; s/^/^/; s/$/$/' |
    paste -sd'|' || true)
[[ -n "$rest" ]] && groups+=("2:rest:$rest")

names=()
failed=0
run_round() {
    local round=$1 g name filter pids=() mine=()
    for g in "${groups[@]}"; do
        [[ ${g%%:*} == "$round" ]] || continue
        g=${g#*:}
        name=${g%%:*}
        filter=${g#*:}
        "$bench" --benchmark_filter="$filter" --benchmark_out="$out/$name.json" --benchmark_out_format=json \
            >"$out/$name.txt" 2>"$out/$name.err" &
        pids+=($!)
        mine+=("$name")
        names+=("$name")
    done
    # The peer's runners belong to the first round.
    if [[ $round == 1 ]]; then
        for p in "${peer_pids[@]}"; do wait "${p%%:*}" || true; done
    fi
    for i in "${!pids[@]}"; do
        if ! wait "${pids[$i]}"; then
            echo "bench: group ${mine[$i]} failed:" >&2
            tail -n 20 "$out/${mine[$i]}.err" >&2
            failed=1
        fi
        cat "$out/${mine[$i]}.txt"
    done
}
run_round 1
run_round 2
run_round 3

peer_failed=""
for p in "${peer_pids[@]}"; do
    tag=${p#*:}
    if [[ -f "$out/peer-$tag/runs.csv" ]]; then
        peer_args+=(--peer "$out/peer-$tag/runs.csv")
        echo
        echo "Peer engine (Godot 3.2 headless, Bullet), runner $tag, same run:"
        cat "$out/peer-$tag.md"
    else
        tail -n 20 "$out/peer-$tag.log" >&2
        peer_failed=1
    fi
done
[[ -n "$peer_failed" ]] && peer_args=(--peer-skipped "the peer's runner failed")

elapsed=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
jsons=()
for name in "${names[@]}"; do [[ -s "$out/$name.json" ]] && jsons+=("$out/$name.json"); done
"$bench" --merge "$report" "${peer_args[@]}" --elapsed "$elapsed" "${jsons[@]}"
echo
echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Figures against their targets (from $report):"
"$bench" --summary "$report"
exit "$failed"
