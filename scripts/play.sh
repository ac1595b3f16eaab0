#!/usr/bin/env bash
# Sets up the machine, builds, and plays: a window when there is a display,
# else the headless autopilot demo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTUNTBIKE_BENCH=OFF >/dev/null
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/stuntbike "$@"
fi
echo "no display: running the headless demo"
exec ./build/stuntbike --headless --autopilot --course 0 "$@"
