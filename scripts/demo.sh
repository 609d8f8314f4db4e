#!/usr/bin/env bash
# Sets up, builds and starts Orvane against the local demo service, in a throwaway profile (its
# own HOME and XDG folders under a temporary folder; the user's files are never touched).
#   scripts/demo.sh [SHOTS_DIR]
# With a display, Orvane runs until you quit it (tray menu > Quit, or Ctrl+Q in the popover).
# Without one, the demo starts Xvfb with two monitors (eDP-1 and HDMI-1), a tray host and the X11
# desktop-picture backend, opens the popover with a click on the tray icon, sets the second photo
# of the feed as the desktop picture with a click on its card's button, writes screenshots of the
# popover and of the desktop to SHOTS_DIR (default: ./demo-shots) and exits.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
shots="$(realpath -m "${1:-$PWD/demo-shots}")"
"$root/scripts/setup.sh"
cmake --build "$root/build" -j "$(nproc)"

profile="$(mktemp -d "${TMPDIR:-/tmp}/orvane-demo.XXXXXX")"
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

# The demo service on 127.0.0.1, on a free port.
"$root/build/bin/orvane-demo-service" --port-file "$profile/port" >"$profile/service.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$profile/port" ] && break; sleep 0.05; done
[ -s "$profile/port" ] || { echo "demo: the demo service did not start" >&2; cat "$profile/service.log" >&2; exit 1; }
export ORVANE_SERVICE_URL="http://127.0.0.1:$(cat "$profile/port")"
echo "demo: service at $ORVANE_SERVICE_URL, profile in $profile"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=xcb
    "$root/build/bin/orvane"
    exit 0
fi

# No display: a virtual one with two monitors and a tray host.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$profile/display" >"$profile/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do [ -s "$profile/display" ] && break; sleep 0.05; done
[ -s "$profile/display" ] || { echo "demo: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$profile/display")" QT_QPA_PLATFORM=xcb ORVANE_DESKTOP_BACKEND=x11
xrandr --setmonitor eDP-1 1280/339x800/212+0+0 screen >/dev/null
xrandr --setmonitor HDMI-1 640/169x480/127+1280+0 none >/dev/null
trayer --edge top --align right --widthtype request --height 24 --SetDockType true >"$profile/trayer.log" 2>&1 &
pids+=($!)
sleep 1

# The popover is opened by a click below, not at launch.
printf '[General]\nisLaunchSilently=true\n' >"$XDG_CONFIG_HOME/orvane/orvane.conf"
chmod 600 "$XDG_CONFIG_HOME/orvane/orvane.conf"
dbus-run-session -- "$root/build/bin/orvane" >"$profile/orvane.log" 2>&1 &
pids+=($!)

# xwininfo lines: 0x... "name": ("orvane" "orvane")  WxH+x+y  +X+Y (the last pair is absolute).
window() { xwininfo -root -tree 2>/dev/null | grep '("orvane" "orvane")' | grep -E "  $1\+" | head -n1 || true; }
icon=""
for _ in $(seq 1 200); do icon="$(window '[0-9]{1,2}x[0-9]{1,2}')"; [ -n "$icon" ] && break; sleep 0.1; done
[ -n "$icon" ] || { echo "demo: no tray icon appeared" >&2; cat "$profile/orvane.log" >&2; exit 1; }
read -r w h x y < <(sed -E 's/.* ([0-9]+)x([0-9]+)\+-?[0-9]+\+-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2 \3 \4/' <<<"$icon")
xdotool mousemove "$((x + w / 2))" "$((y + h / 2))" click 1

popover=""
for _ in $(seq 1 100); do popover="$(window '280x630')"; [ -n "$popover" ] && break; sleep 0.1; done
[ -n "$popover" ] || { echo "demo: the popover did not open" >&2; cat "$profile/orvane.log" >&2; exit 1; }

# The first page of photos: wait for the cards' thumbnails.
for _ in $(seq 1 300); do grep -q '^GET /img/thumb/' "$profile/service.log" && break; sleep 0.1; done
grep -q '^GET /img/thumb/' "$profile/service.log" || { echo "demo: no photos were shown" >&2; cat "$profile/orvane.log" >&2; exit 1; }
sleep 1

# Set the second photo as the desktop picture: hover its card (280 x 160, under the 94-point
# header) and click the left part of the set-as-desktop bar in its middle. The popover is placed
# under the icon after it maps, so its position is read now.
popover="$(window '280x630')"
read -r px py < <(sed -E 's/.* [0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2/' <<<"$popover")
cx=$((px + 115)) cy=$((py + 94 + 160 + 80))
for _ in 1 2 3; do
    xdotool mousemove "$((cx - 1))" "$cy" sleep 0.3 mousemove "$cx" "$cy" sleep 0.5 click 1
    for _ in $(seq 1 50); do grep -q 'CreateReaction' "$profile/service.log" && break; sleep 0.1; done
    grep -q 'CreateReaction' "$profile/service.log" && break
done
for _ in $(seq 1 300); do grep -q '^GET /img/wp/' "$profile/service.log" && break; sleep 0.1; done
grep -q '^GET /img/wp/' "$profile/service.log" || { echo "demo: the photo was not set" >&2; cat "$profile/orvane.log" >&2; exit 1; }
sleep 2 # the download, the picture applied, the card back to normal
mkdir -p "$shots"
/usr/bin/import -window "$(awk '{print $1}' <<<"$popover")" "$shots/popover.png"
/usr/bin/import -window root "$shots/desktop.png"
echo "demo: screenshots in $shots (popover.png, desktop.png)"
