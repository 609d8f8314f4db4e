#!/usr/bin/env bash
# Sets up, builds and starts Orvane against the local demo service, in a throwaway profile (its
# own HOME and XDG folders under a temporary folder; the user's files are never touched).
#   scripts/demo.sh [SHOTS_DIR]
# ORVANE_DEMO_LANGUAGE=de (any shipped language code) starts the demo profile in that language.
# With a display, Orvane runs until you quit it (tray menu > Quit, or Ctrl+Q in the popover).
# Without one, the demo starts Xvfb with two monitors (eDP-1 and HDMI-1), a tray host and the X11
# desktop-picture backend, opens the popover with a click on the tray icon, sets the second photo
# of the feed as the desktop picture with a click on its card's button, hands it a notification
# (`orvane --push`), opens the settings page, writes screenshots of the popover, the desktop, the
# banner, the settings page and the tray to SHOTS_DIR (default: ./demo-shots) and exits.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
shots="$(realpath -m "${1:-$PWD/demo-shots}")"
"$root/scripts/setup.sh"
cmake --build "$root/build" -j "$(nproc)"

VD_BUILD_DIR="$root/build"
source "$root/scripts/lib/virtual-desktop.sh"
had_display="${DISPLAY:-}${WAYLAND_DISPLAY:-}"
vd_profile orvane-demo
if [ -n "${ORVANE_DEMO_LANGUAGE:-}" ]; then
    printf '[General]\npreferences.language=%s\n' "$ORVANE_DEMO_LANGUAGE" >"$XDG_CONFIG_HOME/orvane/orvane.conf"
    chmod 600 "$XDG_CONFIG_HOME/orvane/orvane.conf"
fi
vd_service
echo "demo: service at $ORVANE_SERVICE_URL, profile in $VD_PROFILE"

if [ -n "$had_display" ]; then
    export QT_QPA_PLATFORM=xcb
    "$root/build/bin/orvane"
    exit 0
fi

# No display: a virtual one with two monitors and a tray host.
vd_xvfb
export ORVANE_DESKTOP_BACKEND=x11
vd_monitor eDP-1 1280x800+0+0
vd_monitor HDMI-1 640x480+1280+0
vd_tray
vd_session_bus

# The popover is opened by a click below, not at launch.
printf '[General]\nisLaunchSilently=true\n%s' "${ORVANE_DEMO_LANGUAGE:+preferences.language=$ORVANE_DEMO_LANGUAGE
}" >"$XDG_CONFIG_HOME/orvane/orvane.conf"
chmod 600 "$XDG_CONFIG_HOME/orvane/orvane.conf"
vd_spawn "$root/build/bin/orvane" >"$VD_PROFILE/orvane.log" 2>&1

icon_line() { icon="$(vd_orvane_window '[0-9]{1,2}x[0-9]{1,2}')"; [ -n "$icon" ]; }
vd_wait_for 200 icon_line || { echo "demo: no tray icon appeared" >&2; cat "$VD_PROFILE/orvane.log" >&2; exit 1; }
read -r w h x y < <(vd_window_box "$icon")
popover_line() { popover="$(vd_orvane_window '280x630')"; [ -n "$popover" ]; }
# The first clicks may come before the icon takes them: click until the popover opens.
click_and_wait() { xdotool mousemove "$((x + w / 2))" "$((y + h / 2))" click 1; vd_wait_for 20 popover_line; }
vd_wait_for 5 click_and_wait || { echo "demo: the popover did not open" >&2; cat "$VD_PROFILE/orvane.log" >&2; exit 1; }

# The first page of photos: wait for the cards' thumbnails.
service_log="$VD_PROFILE/service.log"
logged() { grep -q "$1" "$service_log"; }
vd_wait_for 300 logged '^GET /img/thumb/' || { echo "demo: no photos were shown" >&2; cat "$VD_PROFILE/orvane.log" >&2; exit 1; }
sleep 1

# Set the second photo as the desktop picture: hover its card (280 x 160, under the 94-point
# header) and click the left part of the set-as-desktop bar in its middle. The popover is placed
# under the icon after it maps, so its position is read now.
popover_line
read -r _ _ px py < <(vd_window_box "$popover")
cx=$((px + 115)) cy=$((py + 94 + 160 + 80))
for _ in 1 2 3; do
    xdotool mousemove "$((cx - 1))" "$cy" sleep 0.3 mousemove "$cx" "$cy" sleep 0.5 click 1
    vd_wait_for 50 logged 'CreateReaction' && break
done
vd_wait_for 300 logged '^GET /img/wp/' || { echo "demo: the photo was not set" >&2; cat "$VD_PROFILE/orvane.log" >&2; exit 1; }
sleep 2 # the download, the picture applied, the card back to normal
mkdir -p "$shots"
/usr/bin/import -window "$(awk '{print $1}' <<<"$popover")" "$shots/popover.png"
/usr/bin/import -window root "$shots/desktop.png"

# A notification, handed over as a push would be: the banner comes down over the feed (the
# notification centre looks for one every 2 seconds).
payload="$VD_PROFILE/push.json"
printf '%s' '{"aps":{"alert":{"title":"Orvane","body":"New wallpapers are waiting"},"category":"LINK"},"data":{"url":"https://example.org/"}}' >"$payload"
"$root/build/bin/orvane" --push "$payload"
sleep 3
/usr/bin/import -window "$(awk '{print $1}' <<<"$popover")" "$shots/banner.png"
# A drag up sends it away again.
bx=$((px + 60)) by=$((py + 124))
xdotool mousemove "$bx" "$by" mousedown 1
for dy in 10 20 30 40 50 60; do xdotool mousemove "$bx" "$((by - dy))" sleep 0.03; done
xdotool mouseup 1
sleep 0.5

# The settings page: the header's gear button, right of the library button.
xdotool mousemove "$((px + 248))" "$((py + 48))" click 1
sleep 1
/usr/bin/import -window "$(awk '{print $1}' <<<"$popover")" "$shots/preferences.png"
# The tray icon on its panel (the panel sits at the top right of the first monitor).
/usr/bin/import -window root -crop "$((w + 80))x$((h + 16))+$((x > 60 ? x - 60 : 0))+0" "$shots/tray.png"
echo "demo: screenshots in $shots (popover.png, desktop.png, banner.png, preferences.png, tray.png)"
