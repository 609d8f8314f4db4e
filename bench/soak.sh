#!/usr/bin/env bash
# What a long session keeps: the real program on two screens with notch-free variants on both,
# its popover open, sets SETS photos in a row from the feed's first two cards (photo-01, photo-02,
# one after the other, as a user would click them), then opens and closes the popover OPENINGS
# times. Prints the resident memory after the 10th and the last set and their ratio (a session
# that keeps nothing per set stays near 1), and after the openings against the last set.
# On a virtual display with a tray host, in a throwaway profile, against the demo service on
# 127.0.0.1. Run by bench/run.sh; on its own:
#   bench/soak.sh [SETS [OPENINGS]]
# ORVANE_SOAK_TRACE=FILE writes each set's figure to FILE; ORVANE_SOAK_WRAPPER="heaptrack -o F"
# (or any command that runs the program as its child) runs the program under it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sets="${1:-40}"
openings="${2:-60}"
build="${ORVANE_BUILD_DIR:-$root/build}"
orvane="$build/bin/orvane"
[ -x "$orvane" ] || { echo "soak: $orvane is missing; build first" >&2; exit 1; }
[ "$sets" -ge 10 ] || { echo "soak: at least 10 sets" >&2; exit 1; }

VD_BUILD_DIR="$build"
source "$root/scripts/lib/virtual-desktop.sh"
vd_profile orvane-soak
vd_xvfb
vd_monitor eDP-1 1280x800+0+0
vd_monitor HDMI-1 640x480+1280+0
vd_tray
vd_session_bus
vd_service

# A silent launch whose set-as-desktop bar sets every screen, notch-free variants on both.
cat >"$XDG_CONFIG_HOME/orvane/orvane.conf" <<CONF
[General]
isLaunchSilently=true
preferences.isSetWallpaperForScreens=true
preferences.isMakeTheNotchDisappear=true
preferences.isEnableOnMacBookScreenOnly=false
preferences.desktopImageDirectory=$HOME/Pictures/Orvane
CONF
chmod 600 "$XDG_CONFIG_HOME/orvane/orvane.conf"
mkdir -p "$HOME/Pictures/Orvane"

fail() {
    echo "soak: $*" >&2
    tail -n 30 "$VD_PROFILE/orvane.log" >&2 || true
    exit 1
}
# shellcheck disable=SC2086 # the wrapper is words
vd_spawn env ORVANE_DESKTOP_BACKEND=x11 RESOURCE_NAME=orvane ${ORVANE_SOAK_WRAPPER:-} "$orvane" \
    >"$VD_PROFILE/orvane.log" 2>&1
launched=$VD_LAST_PID
# The program itself, also when a wrapper runs it as its descendant.
app_pid() {
    local pids=("$launched") pid
    while [ "${#pids[@]}" -gt 0 ]; do
        pid="${pids[0]}"
        pids=("${pids[@]:1}")
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != orvane ] || { echo "$pid"; return 0; }
        mapfile -t -O "${#pids[@]}" pids < <(pgrep -P "$pid" || true)
    done
    return 1
}
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$(app_pid)/status"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

icon_line() { icon="$(vd_orvane_window '[0-9]{1,2}x[0-9]{1,2}')"; [ -n "$icon" ]; }
# The popover's window stays listed while hidden: shown is viewable.
popover_line() {
    popover="$(vd_orvane_window '280x630')"
    [ -n "$popover" ] && xwininfo -id "$(awk '{print $1}' <<<"$popover")" | grep -q 'IsViewable'
}
no_popover() { ! popover_line; }
settled_icon() {
    icon_line || return 1
    local first="$icon"
    sleep 0.2
    icon_line && [ "$icon" = "$first" ]
}
click_icon() {
    vd_wait_for 300 settled_icon || fail "no tray icon to click"
    read -r iw ih ix iy < <(vd_window_box "$icon")
    xdotool mousemove "$((ix + iw / 2))" "$((iy + ih / 2))" click 1
}
open_popover() {
    popover_line && return 0
    click_icon
    vd_wait_for 150 popover_line
}
vd_wait_for 3 open_popover || fail "the popover did not open"
sleep 3 # the first page and its thumbnails

# The screens' pictures as the program records them on the root window.
shown() { xprop -root -notype _ORVANE_DESKTOP_PICTURES 2>/dev/null || true; }
# Both screens show photo $1 and neither shows $2.
shows() {
    local record
    record="$(shown)"
    [ "$(grep -o "$1" <<<"$record" | wc -l)" -ge 2 ] && ! grep -q "$2" <<<"$record"
}
# The main button of card $1's set-as-desktop bar (cards 160 high from y 94, the button left of
# the middle), hovered first so that the bar shows.
click_set() {
    popover_line || vd_wait_for 3 open_popover || fail "the popover did not open again"
    read -r _ _ px py < <(vd_window_box "$popover")
    local x=$((px + 115)) y=$((py + 94 + 160 * $1 + 80))
    xdotool mousemove "$((x - 1))" "$y" sleep 0.3 mousemove "$x" "$y" sleep 0.5 click 1
}

declare -a figures
trace="${ORVANE_SOAK_TRACE:-}"
[ -z "$trace" ] || : >"$trace"
for ((n = 1; n <= sets; n++)); do
    card=$(((n - 1) % 2))
    photo="photo-0$((card + 1))" other="photo-0$((2 - card))"
    set_done=false
    for _ in 1 2 3 4 5; do # a busy machine may take the first click before the bar is built
        click_set "$card"
        if vd_wait_for 300 shows "$photo" "$other"; then
            set_done=true
            break
        fi
    done
    $set_done || fail "set $n ($photo) did not reach both screens"
    sleep 1 # the full bar, then the card's own ending
    figures[n]=$(rss)
    [ -z "$trace" ] || echo "set $n $photo $(mib "${figures[n]}") MiB" >>"$trace"
done

for ((n = 1; n <= openings; n++)); do
    click_icon
    vd_wait_for 100 no_popover || fail "opening $n: the popover did not close"
    vd_wait_for 3 open_popover || fail "opening $n: the popover did not open"
    sleep 0.5
done
sleep 2
opened=$(rss)
[ -z "$trace" ] || echo "after $openings openings $(mib "$opened") MiB" >>"$trace"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
echo "resident memory after set 10: $(mib "${figures[10]}") MiB"
echo "resident memory after set $sets: $(mib "${figures[sets]}") MiB"
echo "ratio set $sets / set 10: $(ratio "${figures[sets]}" "${figures[10]}")"
echo "after $openings popover openings: $(mib "$opened") MiB"
echo "ratio openings / set $sets: $(ratio "$opened" "${figures[sets]}")"
kill "$launched" 2>/dev/null || true
wait "$launched" 2>/dev/null || true
