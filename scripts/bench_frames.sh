#!/usr/bin/env bash
# Frame time, peak memory and load time of the game in a window (under a
# virtual X server, Mesa's llvmpipe), on one course, at graphics quality HIGH
# and LOW, all as the game logs them:
#   - median frame: "median frame work N ms" of the exit log (the work of a
#     frame without the sleep that paces it to 60 a second), and its 95th
#     percentile ("frame work 95th percentile N ms");
#   - drawing thread: "drawing thread busy N ms a frame", the CPU time of the
#     game's own thread per frame (llvmpipe turns draws into triangles there;
#     its own threads shade them), a floor under the frame time;
#   - peak memory: the exit log's "peak memory N MB" (the process's VmHWM);
#   - load: "first frame of scene 'GamePlay' N ms after its load" (the scene
#     with its course, bike and scenery built, woken and its first frame drawn),
#     and "course: ... built in N ms" (the course's objects alone) and
#     "physics: ... merged ... in N ms" (its collision mesh).
#
#   scripts/bench_frames.sh COURSE [SECONDS] [BUILD_DIR]
#
# COURSE is the level number (0 = courses/course1.json). By default the
# autopilot rides the course in the window for SECONDS of real time (30);
# MODE=idle instead opens the GamePlay scene (level_number set in a temporary
# data folder) and draws SECONDS*60 frames with the bike at the start.
# ASSETS=DIR runs on another assets folder, e.g. the long course fixture:
# build/bench/bench_game --long-course-assets=DIR, then ASSETS=DIR
# scripts/bench_frames.sh 0.
# RUNS=N rides each level N times (alternating HIGH and LOW, so a change in
# the machine's load hits both alike) and prints every run. CPUS=LIST runs
# the game under `taskset -c LIST` (its own threads and llvmpipe's); set
# LP_NUM_THREADS to fix llvmpipe's thread count. On a shared machine both
# make the figures steadier.
# Budgets to compare with: median frame HIGH < 8 ms, LOW < 4 ms on the busiest
# course; peak memory < 150 MB on the longest; course load < 50 ms.
set -euo pipefail
cd "$(dirname "$0")/.."
course=${1:?usage: scripts/bench_frames.sh COURSE [SECONDS] [BUILD_DIR]}
seconds=${2:-30}
build=${3:-build}
game=${STUNTBIKE:-$build/stuntbike}
mode=${MODE:-ride}
assets=()
[ -n "${ASSETS:-}" ] && assets=(--assets-dir "$ASSETS")
[ -x "$game" ] || { echo "no game binary at $game" >&2; exit 1; }

runs=${RUNS:-1}
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# quality level, as STUNTBIKE_QUALITY takes it (src/platform/render/QualityLevels.cpp)
for ((run = 1; run <= runs; ++run)); do
for q in "HIGH 5" "LOW 2"; do
    set -- $q
    name=$1 level=$2
    data="$tmp/data-$name"
    mkdir -p "$data"
    log="$tmp/log-$name"
    if [ "$mode" = idle ]; then
        "$game" prefs set level_number int "$course" --data-dir "$data" >/dev/null
        STUNTBIKE_QUALITY=$level xvfb-run -a -s "-screen 0 1280x720x24" \
            "${pin[@]}" "$game" --scene GamePlay --frames $((seconds * 60)) --data-dir "$data" "${assets[@]}" >"$log" 2>&1 || true
    else
        STUNTBIKE_QUALITY=$level xvfb-run -a -s "-screen 0 1280x720x24" \
            "${pin[@]}" "$game" --autopilot --course "$course" --seconds "$seconds" --data-dir "$data" "${assets[@]}" >"$log" 2>&1 || true
    fi
    frame=$(sed -n 's/.*median frame work \([0-9.]*\) ms.*/\1/p' "$log" | tail -1)
    p95=$(sed -n 's/.*frame work 95th percentile \([0-9.]*\) ms.*/\1/p' "$log" | tail -1)
    parts=$(sed -n 's/.*median frame work [0-9.]* ms (\([^)]*\)).*/\1/p' "$log" | tail -1)
    busy=$(sed -n 's/.*drawing thread busy \([0-9.]*\) ms a frame.*/\1/p' "$log" | tail -1)
    frames=$(sed -n 's/.*desktop: \([0-9]*\) frames; median.*/\1/p' "$log" | tail -1)
    memory=$(sed -n 's/.*peak memory \([0-9]*\) MB.*/\1/p' "$log" | tail -1)
    load=$(sed -n "s/.*first frame of scene 'GamePlay' \([0-9]*\) ms after its load.*/\1/p" "$log" | tail -1)
    built=$(sed -n 's/.*course: .* built in \([0-9.]*\) ms.*/\1/p' "$log" | tail -1)
    merged=$(sed -n 's/.*physics: .* merged .* in \([0-9.]*\) ms.*/\1/p' "$log" | tail -1)
    printf 'course %s %-4s (level %s): median frame %s ms, 95th percentile %s ms (%s) over %s frames; drawing thread %s ms; peak memory %s MB; scene load to first frame %s ms (course built in %s ms, collision mesh merged in %s ms)\n' \
        "$course" "$name" "$level" "${frame:-?}" "${p95:-?}" "${parts:-?}" "${frames:-?}" "${busy:-?}" "${memory:-?}" "${load:-?}" \
        "${built:-?}" "${merged:-?}"
    if [ -z "$frame" ]; then
        echo "  (no frame stats in the log; its end:)" >&2
        tail -5 "$log" >&2
    fi
    rm -rf "$data"
done
done
