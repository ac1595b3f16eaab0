#!/usr/bin/env bash
# The headless game's real-time factor, as the game itself reports it at the
# end of `stuntbike --headless --autopilot --course N` ("simulated S s,
# wall-clock W ms (Fx real time)": simulated seconds over the wall-clock time
# of its frame loop, from the GamePlay scene's first frame through the finish
# and the result panel to the press of its button that leaves the ride; the
# menu that button loads is not timed). Every course of the ride's list, and
# "long10x", course 3 ten times over (a bench fixture written by
# build/bench/bench_game, not a career course).
#
#   scripts/bench_game.sh [BUILD_DIR] [RUNS]
#
# Prints, per course, the median, the best and the worst of RUNS runs (default
# 7, ridden round by round over the courses), and
# whether every run completed the course. STUNTBIKE=path/to/stuntbike times
# another binary (e.g. an older build) on the same courses.
# Every ride starts from an empty data folder, a player's very first ride.
# SAVED=1 rides as a returning player instead: each course's folder is made
# once by an untimed ride of it (a best run for the ghost, a preference file
# from the last launch) and every timed ride gets a fresh copy of it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-7}
game=${STUNTBIKE:-$build/stuntbike}
[ -x "$game" ] || { echo "no game binary at $game" >&2; exit 1; }
[ -x "$build/bench/bench_game" ] || { echo "no $build/bench/bench_game (build with -DSTUNTBIKE_BENCH=ON)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bench/bench_game" --long-course-assets="$tmp/long-assets"

courses=$(python3 -c '
import json, sys
scene = json.load(open("assets/scenes/GamePlay.json"))
def find(o):
    if isinstance(o, dict):
        if isinstance(o.get("Levels"), list): return o["Levels"]
        for v in o.values():
            r = find(v)
            if r is not None: return r
    elif isinstance(o, list):
        for v in o:
            r = find(v)
            if r is not None: return r
print(len(find(scene) or []))')

# One ride: COURSE_NUMBER LABEL [extra options...]; appends "LABEL FACTOR OK"
# to the results.
ride() {
    local n=$1 label=$2; shift 2
    local data="$tmp/data-$label" out ok=yes f
    if [ -n "${SAVED:-}" ]; then
        local saved="$tmp/saved-$label"
        [ -d "$saved" ] || "$game" --headless --autopilot --course "$n" --data-dir "$saved" "$@" >/dev/null 2>&1 || true
        cp -r "$saved" "$data"
    fi
    mkdir -p "$data"
    if ! out=$("$game" --headless --autopilot --course "$n" --data-dir "$data" "$@" 2>/dev/null); then ok=no; fi
    f=$(printf '%s\n' "$out" | sed -n 's/.*(\([0-9.]*\)x real time).*/\1/p' | tail -1)
    echo "$label ${f:-0} $ok" >> "$tmp/results"
    rm -rf "$data"
}

echo "game: $game${SAVED:+ (saved data)}"
# Round by round, every course once a round: this machine's speed changes
# from one minute to the next (by up to half), and so it changes for all
# courses alike.
for ((i = 0; i < runs; i++)); do
    for ((n = 0; n < courses; n++)); do ride "$n" "course$n"; done
    ride 0 long10x --assets-dir "$tmp/long-assets" --seconds 3000
done
labels=$(for ((n = 0; n < courses; n++)); do echo "course$n"; done; echo long10x)
for label in $labels; do
    ok=yes
    grep -q "^$label [^ ]* no\$" "$tmp/results" && ok=no
    awk -v label="$label" '$1 == label { print $2 }' "$tmp/results" | sort -g |
        awk -v label="$label" -v ok="$ok" '{ v[NR] = $1 }
            END { printf "%-12s median %7.0fx  best %7.0fx  worst %7.0fx  real time   (%d runs, all completed: %s)\n",
                         label, v[int((NR + 1) / 2)], v[NR], v[1], NR, ok }'
done
