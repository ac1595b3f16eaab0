#!/usr/bin/env bash
# The advertising and cross-promotion services end to end, in a 1280x720
# window under a virtual X server, against promo_server on a free port with
# tools/promo/tree.json and clips and pictures made with ffmpeg:
#   01 consent screen (empty data folder)        02 menu with the banner, after agreeing
#   03 interstitial with a promoted game         04 rewarded card playing a promotion video
#   05 promotion panel with its video            06 a toast
# then with the server stopped (07 interstitial, 08 menu: the house card, no
# panel) and stalled (09 menu), each run timed to show nothing waits on it.
#
#   bash scripts/demo_services.sh [OUT_DIR]     (default /tmp/stuntbike-demo)
# Needs build/stuntbike and build/promo_server (scripts/build.sh build), ffmpeg, xvfb-run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-/tmp/stuntbike-demo}"
game="$root/build/stuntbike"
server="$root/build/promo_server"
for f in "$game" "$server"; do [ -x "$f" ] || { echo "missing $f: build first" >&2; exit 1; }; done
command -v ffmpeg > /dev/null || { echo "ffmpeg is needed for the clips" >&2; exit 1; }
command -v xvfb-run > /dev/null || { echo "xvfb-run is needed for the window" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out/files" "$out/data" "$out/logs"
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
# Two promoted games: a moving test pattern each, and a still of it as the picture.
ff -f lavfi -i "testsrc2=size=640x360:rate=25" -t 6 -c:v libx264 -preset veryfast -pix_fmt yuv420p "$out/files/harbour.mp4"
ff -f lavfi -i "mandelbrot=size=640x360:rate=25" -t 6 -c:v libx264 -preset veryfast -pix_fmt yuv420p "$out/files/canyon.mp4"
ff -ss 1 -i "$out/files/harbour.mp4" -frames:v 1 "$out/files/harbour.png"
ff -ss 1 -i "$out/files/canyon.mp4" -frames:v 1 "$out/files/canyon.png"

server_pid=""
start_server() {  # start_server MODE
    "$server" --tree "$root/tools/promo/tree.json" --files "$out/files" --port 0 --mode "$1" \
        > "$out/logs/server-$1.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 50); do grep -q '^promo_server: http' "$out/logs/server-$1.log" && break; sleep 0.1; done
    url=$(sed -n 's/^promo_server: \(http[^ ]*\).*/\1/p' "$out/logs/server-$1.log")
    [ -n "$url" ] || { echo "promo_server did not start" >&2; cat "$out/logs/server-$1.log" >&2; exit 1; }
    echo "promo_server ($1) at $url"
}
stop_server() { [ -n "$server_pid" ] && kill "$server_pid" 2> /dev/null && wait "$server_pid" 2> /dev/null; server_pid=""; }
trap stop_server EXIT

# shot NAME FRAMES ARGS...: one windowed run, its picture, its log and wall time.
shot() {
    local name="$1" frames="$2"
    shift 2
    local t0 t1
    t0=$(date +%s.%N)
    env "${envs[@]}" xvfb-run -a -s "-screen 0 1280x720x24" "$game" --window 1280x720 --data-dir "$out/data" \
        --frames "$frames" --screenshot "$out/$name.png" --log-level info "$@" > "$out/logs/$name.log" 2>&1 || true
    t1=$(date +%s.%N)
    printf '%-24s %6.1f s  %s\n' "$name" "$(echo "$t1 - $t0" | bc)" \
        "$( [ -f "$out/$name.png" ] && echo "$out/$name.png" || echo "NO PICTURE (see logs/$name.log)")"
}

start_server ok
envs=(STUNTBIKE_DATABASE_URL="$url")
shot 01_consent 90 --scene Splash
# The career autopilot agrees to the notice; the menu fetches and downloads the promotions.
shot 02_menu_banner 420 --autopilot --career 1
ls -R "$out/data/CustomAds" > "$out/logs/custom_ads.txt" 2>&1 || true
shot 03_interstitial 300 --ad-card interstitial
shot 04_rewarded_video 330 --ad-card rewarded
envs=(STUNTBIKE_DATABASE_URL="$url" STUNTBIKE_PROMO_SHOW_AFTER=1)
shot 05_promo_panel 240 --scene MainMenu
envs=(STUNTBIKE_DATABASE_URL="$url" STUNTBIKE_TOAST_AT_START="Promotions updated")
shot 06_toast 40 --scene MainMenu
stop_server

# Nothing listens there now: no promotion, no dialog, no wait.
envs=(STUNTBIKE_DATABASE_URL="$url" STUNTBIKE_PROMO_SHOW_AFTER=1)
shot 07_offline_interstitial 300 --ad-card interstitial
shot 08_offline_menu 240 --scene MainMenu
start_server stall
envs=(STUNTBIKE_DATABASE_URL="$url" STUNTBIKE_PROMO_SHOW_AFTER=1)
shot 09_stalled_menu 240 --scene MainMenu
stop_server

echo "downloaded: $(grep -c '\.\(mp4\|png\)$' "$out/logs/custom_ads.txt" || true) files (logs/custom_ads.txt)"
grep -h "cross-promotion\|ads:\|ad card" "$out"/logs/0*.log | sort | uniq -c | sort -rn | head -30 > "$out/logs/summary.txt" || true
echo "pictures and logs in $out"
