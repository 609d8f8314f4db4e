#!/usr/bin/env bash
# Measures the shell of the built program (build/bin/orvane) on a virtual display with a tray host,
# in a throwaway profile, against the demo service on 127.0.0.1:
#   - time from process start until the tray icon is shown, and until a click on it has opened
#     the popover;
#   - resident memory after IDLE seconds (default 60) of idling;
#   - CPU time used by those IDLE seconds of idle heartbeat.
# Prints a table. Not run by the tests.
#   bench/shell_bench.sh [IDLE_SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
idle="${1:-60}"
orvane="$root/build/bin/orvane"
[ -x "$orvane" ] || { echo "bench: build first (scripts/test.sh or cmake --build build)" >&2; exit 1; }

profile="$(mktemp -d "${TMPDIR:-/tmp}/orvane-bench.XXXXXX")"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$profile"
}
trap cleanup EXIT
export HOME="$profile/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_STATE_HOME="$HOME/.local/state" XDG_RUNTIME_DIR="$profile/runtime"
mkdir -p "$XDG_CONFIG_HOME/orvane" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
unset XDG_CURRENT_DESKTOP SWAYSOCK WAYLAND_DISPLAY

"$root/build/bin/orvane-demo-service" --port-file "$profile/port" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$profile/port" ] && break; sleep 0.05; done
export ORVANE_SERVICE_URL="http://127.0.0.1:$(cat "$profile/port")"

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$profile/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do [ -s "$profile/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$profile/display")" QT_QPA_PLATFORM=xcb
trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
pids+=($!)
dbus-daemon --session --nofork --nopidfile --address="unix:path=$profile/bus" >/dev/null 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$profile/bus"
sleep 1

window() { xwininfo -root -tree 2>/dev/null | grep '("orvane" "orvane")' | grep -E "  $1\+" | head -n1 || true; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# The popover is opened by the click, not at launch.
printf '[General]\nisLaunchSilently=true\n' >"$XDG_CONFIG_HOME/orvane/orvane.conf"
start=$(now_ms)
"$orvane" >"$profile/orvane.log" 2>&1 &
app=$!
pids+=("$app")
icon=""
until [ -n "$icon" ]; do icon="$(window '[0-9]{1,2}x[0-9]{1,2}')"; [ -n "$icon" ] || sleep 0.005; done
icon_ms=$(( $(now_ms) - start ))
read -r w h x y < <(sed -E 's/.* ([0-9]+)x([0-9]+)\+-?[0-9]+\+-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2 \3 \4/' <<<"$icon")
# The first clicks may come before the icon takes them: click until the popover opens.
until [ -n "$(window '280x630')" ]; do
    xdotool mousemove "$((x + w / 2))" "$((y + h / 2))" click 1
    for _ in $(seq 1 20); do [ -n "$(window '280x630')" ] && break; sleep 0.005; done
done
popover_ms=$(( $(now_ms) - start ))
xdotool mousemove "$((x + w / 2))" "$((y + h / 2))" click 1 # closed again for the idle part
sleep 5 # let the start-up work (first frames, the configuration fetch) end before idling

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$app/stat"; }
cpu0=$(cpu)
sleep "$idle"
cpu1=$(cpu)
rss_kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$app/status")

printf '%-48s %12s\n' "measure" "value"
printf '%-48s %12s\n' "start until the tray icon is shown" "${icon_ms} ms"
printf '%-48s %12s\n' "start until a click has opened the popover" "${popover_ms} ms"
printf '%-48s %12s\n' "resident memory after ${idle} s idle" "$(( rss_kib / 1024 )) MiB"
printf '%-48s %12s\n' "CPU time of ${idle} s idle heartbeat" "$(( (cpu1 - cpu0) * 1000 / ticks )) ms"
printf '%-48s %12s\n' "CPU share while idle" "$(awk -v c=$((cpu1 - cpu0)) -v t="$ticks" -v s="$idle" 'BEGIN {printf "%.3f %%", 100 * c / t / s}')"
