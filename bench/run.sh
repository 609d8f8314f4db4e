#!/usr/bin/env bash
# Orvane's benchmarks in one table. Every figure is set beside a yardstick measured on the same
# machine in the same run, and read as their ratio:
#   - start until the tray icon shows: orvane against the smallest Qt tray program
#     (bench_tray_baseline), median of 3 starts each;
#   - start-up with a database of 100,000 library photos against an empty one (median of 5, in turn);
#   - resident memory after IDLE seconds (default 60) of idling: orvane against that program;
#   - the same process after its popover was opened, scrolled two pages and closed, 60 s later
#     (ORVANE_BENCH_RELEASE_SECONDS): against its own idle figure;
#   - beside each memory figure the private (unshared) part, Private_Clean + Private_Dirty of
#     /proc/PID/smaps_rollup: most of the OpenGL driver's and Qt's pages are shared with other
#     programs and can be dropped and read again from their files;
#   - CPU time of those IDLE seconds: as a share of one core;
#   - setting a 5K photo on two screens with notch-free variants: the engine against the bare
#     decode + scale + HEIF-encode pipeline (bench_set_picture);
#   - importing pictures from the picture folder with thumbnails: the importer's rate against the
#     bare thumbnail pipeline's rate on one thread times the number of cores (bench_import); beside
#     it the bare pipeline run on every core at once, which shows what a busy machine gives;
#   - HEIF pictures decoded in the decoder process (orvane-heif-decoder) against the same decodes
#     in process (bench_heif_decoder): a 5K HEIF set on two screens with notch-free variants, and
#     300 HEIF pictures imported with thumbnails, as many at once as there are cores;
#   - the popover's first feed page: ListsManager + PhotosManager against the fixture service's
#     own answer time for the same two requests (bench_first_page);
#   - the library page with 10,000 pictures made and drawn, against 300 ms, and scrolled, against
#     100 pictures; a picture stored while that page is open (as an import does), against one frame
#     at 60 Hz; a feed page at 2,000 photos against its first pages (bench_scale).
#   - a photo placeholder for the worst size a service could claim (1 x 300000) against one for an
#     ordinary photo (bench_placeholder).
#   - what a long session keeps: resident memory after the 40th set of two photos in turn from the
#     popover (two screens, notch-free variants) against the 10th, and after 60 more openings of the
#     popover against the 40th (bench/soak.sh, the real program on a display of its own); the
#     wallpaper engine alone the same way (bench_soak).
# On a virtual display with a tray host, in a throwaway profile, against the demo service on
# 127.0.0.1. Not run by the tests.
#   bench/run.sh [IDLE_SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
idle="${1:-60}"
build="${ORVANE_BUILD_DIR:-$root/build}"
orvane="$build/bin/orvane"
baseline="$build/bench/bench_tray_baseline"
for program in "$orvane" "$baseline" "$build/bench/bench_set_picture" "$build/bench/bench_first_page" \
    "$build/bench/bench_scale"; do
    [ -x "$program" ] || { echo "bench: $program is missing; build first (scripts/test.sh)" >&2; exit 1; }
done

VD_BUILD_DIR="$build"
source "$root/scripts/lib/virtual-desktop.sh"
vd_profile orvane-bench
vd_xvfb
vd_monitor eDP-1 1280x800+0+0
vd_monitor HDMI-1 640x480+1280+0
vd_tray
vd_session_bus
vd_service
# The popover is not opened at launch. A silent launch clears the flag, so it is set again before
# each, keeping the rest of the settings (a launch after the first finds them all there).
launch_silently() {
    local conf="$XDG_CONFIG_HOME/orvane/orvane.conf"
    touch "$conf"
    sed -i '/^isLaunchSilently=/d' "$conf"
    if grep -q '^\[General\]$' "$conf"; then
        sed -i 's/^\[General\]$/[General]\nisLaunchSilently=true/' "$conf"
    else
        printf '[General]\nisLaunchSilently=true\n%s' "$(cat "$conf")" >"$conf"
    fi
    chmod 600 "$conf"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
tray_icons() { xwininfo -root -tree 2>/dev/null | grep -E '\("(orvane|bench_tray_baseline)" "[^"]*"\)' | grep -cE '  [0-9]{1,2}x[0-9]{1,2}\+' || true; }

# Starts PROGRAM, waits until one more tray icon shows; prints the milliseconds taken and leaves
# the process id in $started.
start_until_icon() {
    local before t0 now
    before="$(tray_icons)"
    [ "$1" != "$orvane" ] || launch_silently
    t0=$(now_ms)
    vd_spawn env RESOURCE_NAME=orvane "$1" >>"$VD_PROFILE/$(basename "$1").log" 2>&1
    started=$VD_LAST_PID
    until [ "$(tray_icons)" -gt "$before" ]; do
        kill -0 "$started" 2>/dev/null || { echo "bench: $1 ended early" >&2; cat "$VD_PROFILE/$(basename "$1").log" >&2; exit 1; }
        [ $(($(now_ms) - t0)) -lt 60000 ] || { echo "bench: no tray icon from $1" >&2; exit 1; }
        sleep 0.005
    done
    now=$(now_ms)
    start_ms=$((now - t0))
}
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
gone() { [ "$(tray_icons)" -eq 0 ]; }

declare -A startups
for program in "$baseline" "$orvane"; do
    runs=()
    for _ in 1 2 3; do
        start_until_icon "$program"
        runs+=("$start_ms")
        stop "$started"
        vd_wait_for 100 gone
    done
    startups[$program]="$(median "${runs[@]}")"
done

# Start-up with a database of 100,000 library photos against one with none: 5 starts each, taken
# in turn so that a change in the machine's load falls on both.
database="$XDG_DATA_HOME/orvane/default.realm"
mkdir -p "$(dirname "$database")"
"$build/bench/bench_scale" --seed "$VD_PROFILE/empty.realm" 0 2>/dev/null
"$build/bench/bench_scale" --seed "$VD_PROFILE/full.realm" 100000 2>/dev/null
declare -A dbstarts dbruns
for _ in 1 2 3 4 5; do
    for kind in empty full; do
        rm -f "$database" "$database-wal" "$database-shm"
        cp "$VD_PROFILE/$kind.realm" "$database"
        sync "$database" # the copy's writing out is not the start's
        start_until_icon "$orvane"
        dbruns[$kind]+="$start_ms "
        stop "$started"
        vd_wait_for 100 gone
    done
done
for kind in empty full; do
    # shellcheck disable=SC2086 # the runs are words
    dbstarts[$kind]="$(median ${dbruns[$kind]})"
done
rm -f "$database" "$database-wal" "$database-shm"

# Both idle side by side; the start-up work (first frames, the first fetches) ends first.
start_until_icon "$baseline"
base_pid=$started
start_until_icon "$orvane"
app_pid=$started
sleep 5
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
private() { awk '/^Private_(Clean|Dirty):/ {kib += $2} END {print kib}' "/proc/$1/smaps_rollup"; }
app_cpu0=$(cpu "$app_pid") base_cpu0=$(cpu "$base_pid")
sleep "$idle"
app_cpu_ms=$((($(cpu "$app_pid") - app_cpu0) * 1000 / ticks))
base_cpu_ms=$((($(cpu "$base_pid") - base_cpu0) * 1000 / ticks))
app_rss=$(($(rss "$app_pid") / 1024)) base_rss=$(($(rss "$base_pid") / 1024))
app_private=$(($(private "$app_pid") / 1024)) base_private=$(($(private "$base_pid") / 1024))
stop "$base_pid"

# The same process after the popover has been opened, scrolled through two more pages of the feed
# and closed: its memory RELEASE seconds later, against its idle figure above.
release="${ORVANE_BENCH_RELEASE_SECONDS:-60}"
photos_asked() { grep -c ' Photos$' "$VD_PROFILE/service.log" || true; }
icon_line() { icon="$(vd_orvane_window '[0-9]{1,2}x[0-9]{1,2}')"; [ -n "$icon" ]; }
popover_line() { popover="$(vd_orvane_window '280x630')"; [ -n "$popover" ]; }
# The tray host lays its icons out again once the tray program's icon has gone: click where
# orvane's icon is once two reads a moment apart agree.
settled_icon() {
    icon_line || return 1
    local first="$icon"
    sleep 0.2
    icon_line && [ "$icon" = "$first" ]
}
click_icon() {
    vd_wait_for 100 settled_icon || { echo "bench: no tray icon to click" >&2; exit 1; }
    read -r iw ih ix iy < <(vd_window_box "$icon")
    xdotool mousemove "$((ix + iw / 2))" "$((iy + ih / 2))" click 1
}
# The first showing makes the QML engine and the OpenGL context: on a busy machine that can take
# seconds, and a second click meanwhile would close the popover again.
open_popover() { click_icon; vd_wait_for 150 popover_line; }
vd_wait_for 3 open_popover || { echo "bench: the popover did not open" >&2; exit 1; }
sleep 3 # the first page and its thumbnails
asked0=$(photos_asked)
popover_line # placed under the icon after it mapped: read its position now
read -r _ _ px py < <(vd_window_box "$popover")
xdotool mousemove "$((px + 140))" "$((py + 400))"
for page in 1 2; do
    for _ in $(seq 30); do
        xdotool click 5
        sleep 0.05
    done
    sleep 1 # the next page's cards and thumbnails
done
scrolled_pages=$(($(photos_asked) - asked0))
click_icon # closes the popover
sleep "$release"
opened_rss=$(($(rss "$app_pid") / 1024))
opened_private=$(($(private "$app_pid") / 1024))
stop "$app_pid"

# The in-process benchmarks print "... N ms ..." lines and one "ratio ...: R" line.
ms_of() { sed -n "$2p" <<<"$1" | grep -oE '[0-9]+(\.[0-9]+)? ms' | head -n1 | cut -d' ' -f1; }
ratio_of() { grep -E '^ratio' <<<"$1" | grep -oE '[0-9]+(\.[0-9]+)?$'; }
set_out="$(QT_QPA_PLATFORM=offscreen "$build/bench/bench_set_picture")"
page_out="$("$build/bench/bench_first_page")"
scale_out="$(QT_QPA_PLATFORM=offscreen "$build/bench/bench_scale" 2>/dev/null)"
placeholder_out=""
if [ -x "$build/bench/bench_placeholder" ]; then placeholder_out="$(QT_QPA_PLATFORM=offscreen "$build/bench/bench_placeholder")"; fi
import_out=""
if [ -x "$build/bench/bench_import" ]; then import_out="$(QT_QPA_PLATFORM=offscreen "$build/bench/bench_import" | grep -v '^writing')"; fi
soak_out="$(ORVANE_BUILD_DIR="$build" "$root/bench/soak.sh" 40 60)"
engine_soak_out=""
if [ -x "$build/bench/bench_soak" ]; then engine_soak_out="$(QT_QPA_PLATFORM=offscreen "$build/bench/bench_soak" 40)"; fi
heif_out=""
if [ -x "$build/bench/bench_heif_decoder" ]; then
    heif_out="$(QT_QPA_PLATFORM=offscreen "$build/bench/bench_heif_decoder" 2>/dev/null | grep -v '^writing')"
fi

row() { printf '%-52s %14s %14s %8s\n' "$@"; }
echo "machine: $(nproc) cores, $(uname -m), $(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)"
row "measure" "orvane" "yardstick" "ratio"
row "start until the tray icon shows (median of 3)" "${startups[$orvane]} ms" "${startups[$baseline]} ms" \
    "$(ratio "${startups[$orvane]}" "${startups[$baseline]}")"
row "start with 100,000 photos stored vs none (median of 5)" "${dbstarts[full]} ms" "${dbstarts[empty]} ms" \
    "$(ratio "${dbstarts[full]}" "${dbstarts[empty]}")"
row "resident memory after ${idle} s idle" "$app_rss MiB" "$base_rss MiB" "$(ratio "$app_rss" "$base_rss")"
row "  private (unshared) part of it" "$app_private MiB" "$base_private MiB" "$(ratio "$app_private" "$base_private")"
row "opened, $scrolled_pages pages more, closed, ${release} s later" "$opened_rss MiB" "$app_rss MiB" \
    "$(ratio "$opened_rss" "$app_rss")"
row "  private (unshared) part of it" "$opened_private MiB" "$app_private MiB" \
    "$(ratio "$opened_private" "$app_private")"
row "CPU time in ${idle} s idle (yardstick: wall time)" "$app_cpu_ms ms" "$((idle * 1000)) ms" \
    "$(awk -v c="$app_cpu_ms" -v t="$idle" 'BEGIN { printf "%.4f", c / (t * 1000) }')"
row "  (the tray program's CPU time in that time)" "" "$base_cpu_ms ms" ""
row "set a 5K photo, two screens, notch-free (median)" "$(ms_of "$set_out" 1) ms" "$(ms_of "$set_out" 2) ms" \
    "$(ratio_of "$set_out")"
if [ -n "$import_out" ]; then
    rate() { grep -E "^$2" <<<"$1" | grep -oE '[0-9]+(\.[0-9]+)? pictures/s' | cut -d' ' -f1; }
    count="$(grep -oE '^full import of [0-9]+' <<<"$import_out" | grep -oE '[0-9]+$')"
    full_rate="$(rate "$import_out" full)" bare_rate="$(rate "$import_out" bare)"
    cores_rate="$(awk -v r="$bare_rate" -v n="$(nproc)" 'BEGIN { printf "%.1f", r * n }')"
    row "import $count pictures with thumbnails" "$full_rate pict/s" "$cores_rate pict/s" \
        "$(ratio "$full_rate" "$cores_rate")"
    row "  (yardstick: $(nproc) cores x the one-thread rate)" "" "$bare_rate pict/s" ""
    # What the machine gave at the time: the bare pipeline on every core at once.
    all_rate="$(rate "$import_out" all-cores)"
    row "  (the bare pipeline on all cores at once)" "$all_rate pict/s" "$cores_rate pict/s" \
        "$(ratio "$all_rate" "$cores_rate")"
else
    row "import from the picture folder" "not built" "" ""
fi
if [ -n "$heif_out" ]; then
    heif_ms() { grep -F "$1" <<<"$heif_out" | grep -oE '[0-9]+ ms' | sed -n "${2:-1}p" | cut -d' ' -f1; }
    heif_ratio() { grep -F "ratio decoder process / in process ($1)" <<<"$heif_out" | grep -oE '[0-9.]+$'; }
    row "set a 5K HEIF: decoder process vs in process" "$(heif_ms 'notch-free variants, decoder process') ms" \
        "$(heif_ms 'decode in process') ms" "$(heif_ratio '5K set')"
    row "  its decode alone" "$(heif_ms 'the decode alone') ms" \
        "$(heif_ms 'the decode alone' 2) ms" \
        "$(ratio "$(heif_ms 'the decode alone')" "$(heif_ms 'the decode alone' 2)")"
    row "import 300 HEIF: decoder process vs in process" "$(heif_ms 'thumbnails, ') ms" \
        "$(heif_ms 'decodes in process') ms" "$(heif_ratio 'import')"
    row "  their decodes alone" "$(heif_ms 'the decodes alone') ms" \
        "$(heif_ms 'the decodes alone' 2) ms" \
        "$(ratio "$(heif_ms 'the decodes alone')" "$(heif_ms 'the decodes alone' 2)")"
else
    row "HEIF decoder process vs in process" "not built" "" ""
fi
scale_line() { grep -F "$2" <<<"$1" | grep -oE '[0-9]+(\.[0-9]+)? ms' | sed -n "${3:-1}p" | cut -d' ' -f1; }
row "library page of 10,000 pictures, made and drawn" "$(scale_line "$scale_out" 'page of 10000') ms" "300 ms" \
    "$(ratio "$(scale_line "$scale_out" 'page of 10000')" 300)"
row "  (the same page with 100 pictures)" "" "$(scale_line "$scale_out" 'page of 100 ') ms" ""
row "library of 10,000 scrolled, worst frame (vs 100)" "$(scale_line "$scale_out" 'library of 10000,' 2) ms" \
    "$(scale_line "$scale_out" 'library of 100,' 2) ms" \
    "$(ratio "$(scale_line "$scale_out" 'library of 10000,' 2)" "$(scale_line "$scale_out" 'library of 100,' 2)")"
row "a picture stored, library of 10,000 open (vs a frame)" "$(scale_line "$scale_out" 'page of 10000, a picture') ms" \
    "16.7 ms" "$(ratio "$(scale_line "$scale_out" 'page of 10000, a picture')" 16.7)"
row "  (the same with 100 pictures)" "" "$(scale_line "$scale_out" 'page of 100, a picture') ms" ""
row "feed page at 2,000 photos vs its first pages" "$(scale_line "$scale_out" 'feed at 2000') ms" \
    "$(scale_line "$scale_out" 'first pages') ms" \
    "$(ratio "$(scale_line "$scale_out" 'feed at 2000')" "$(scale_line "$scale_out" 'first pages')")"
row "first feed page vs the service's answer time" "$(ms_of "$page_out" 1) ms" "$(ms_of "$page_out" 2) ms" \
    "$(ratio_of "$page_out")"
if [ -n "$placeholder_out" ]; then
    row "placeholder of a claimed 1 x 300000 photo (median)" "$(ms_of "$placeholder_out" 2) ms" \
        "$(ms_of "$placeholder_out" 1) ms" "$(ratio_of "$placeholder_out")"
fi
soak_mib() { grep -F "$2" <<<"$1" | grep -oE '[0-9]+(\.[0-9]+)? MiB' | head -n1 | cut -d' ' -f1; }
row "resident memory after set 40 vs set 10 (soak)" "$(soak_mib "$soak_out" 'after set 40') MiB" \
    "$(soak_mib "$soak_out" 'after set 10') MiB" "$(ratio_of "$(grep -F 'set 40 / set 10' <<<"$soak_out")")"
row "  after 60 popover openings vs set 40" "$(soak_mib "$soak_out" 'openings') MiB" \
    "$(soak_mib "$soak_out" 'after set 40') MiB" "$(ratio_of "$(grep -F 'openings / set 40' <<<"$soak_out")")"
if [ -n "$engine_soak_out" ]; then
    row "  the engine alone, set 40 vs set 10" "$(soak_mib "$engine_soak_out" 'after set 40') MiB" \
        "$(soak_mib "$engine_soak_out" 'after set 10') MiB" "$(ratio_of "$engine_soak_out")"
fi
