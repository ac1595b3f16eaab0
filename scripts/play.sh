#!/usr/bin/env bash
# Sets up the machine, builds, and plays: a window when there is a display,
# else the headless autopilot demo (a fresh player's first three career
# courses, on a data folder of its own).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTUNTBIKE_BENCH=OFF >/dev/null
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/stuntbike "$@"
fi
echo "no display: the headless demo plays three career courses from the first screen and buys a bike"
demo="$(mktemp -d)"
trap 'rm -rf "$demo"' EXIT
./build/stuntbike --headless --autopilot --career 3 --buy --data-dir "$demo" --log-level warn "$@"
