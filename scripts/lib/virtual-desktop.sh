# Sourced by the demo, the benchmarks and the test harness: a throwaway profile, a virtual X11
# display with monitors and a tray host, a private session bus and the demo service, each started
# on request and stopped when the sourcing script exits. Nothing of the user's is touched.
#
#   vd_profile [PREFIX]          temporary HOME and XDG folders (sets VD_PROFILE and exports them)
#   vd_xvfb                      Xvfb 1920x1080 on a free display (exports DISPLAY, QT_QPA_PLATFORM)
#   vd_monitor NAME WxH+X+Y      a virtual monitor; the first takes over Xvfb's one output
#   vd_xorg                      Xorg with the dummy driver instead of Xvfb: up to 16 real RandR
#                                outputs (DUMMY0...), which GTK and Qt 5 programs see as monitors
#   vd_output WxH+X+Y            turns on the next dummy output there
#   vd_tray                      trayer at the top right, waited for until its panel is mapped
#   vd_session_bus               a private session bus (exports DBUS_SESSION_BUS_ADDRESS)
#   vd_service                   the demo service on 127.0.0.1 (exports ORVANE_SERVICE_URL)
#   vd_spawn CMD...              starts CMD in the background, stopped at exit (sets VD_LAST_PID)
#   vd_wait_for TENTHS CMD...    polls CMD every 0.1 s until it succeeds; false after TENTHS tries
#   vd_orvane_window GEOMETRY    the xwininfo line of an orvane window whose size matches GEOMETRY
#
# Callers keep `set -euo pipefail`; failures print a line on stderr and return non-zero.

VD_PIDS=()
VD_PROFILE=""
VD_MONITOR_OUTPUT=screen

vd_cleanup() {
    local p
    for p in "${VD_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${VD_PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
    VD_PIDS=()
    if [ -n "$VD_PROFILE" ] && [ -z "${VD_KEEP_PROFILE:-}" ]; then rm -rf "$VD_PROFILE"; fi
}
trap vd_cleanup EXIT

vd_wait_for() {
    local tries="$1"
    shift
    local i
    for ((i = 0; i < tries; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

vd_spawn() {
    "$@" &
    VD_LAST_PID=$!
    VD_PIDS+=("$VD_LAST_PID")
}

vd_profile() {
    VD_PROFILE="$(mktemp -d "${TMPDIR:-/tmp}/${1:-orvane}.XXXXXX")"
    export HOME="$VD_PROFILE/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
    export XDG_STATE_HOME="$HOME/.local/state" XDG_RUNTIME_DIR="$VD_PROFILE/runtime"
    mkdir -p "$XDG_CONFIG_HOME/orvane" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # Chromium's sandbox cannot run as root.
    if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
    unset XDG_CURRENT_DESKTOP SWAYSOCK WAYLAND_DISPLAY
}

vd_xvfb() {
    local file="$VD_PROFILE/display"
    vd_spawn Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$file" >"$VD_PROFILE/xvfb.log" 2>&1
    vd_wait_for 100 test -s "$file" || { echo "Xvfb did not start" >&2; cat "$VD_PROFILE/xvfb.log" >&2; return 1; }
    export DISPLAY=":$(head -n1 "$file")" QT_QPA_PLATFORM=xcb
    VD_MONITOR_OUTPUT=screen
}

vd_xorg() {
    local file="$VD_PROFILE/display" conf="$VD_PROFILE/xorg.conf"
    cat >"$conf" <<'CONF'
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoAddGPU" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 3840 2160
    EndSubSection
EndSection
CONF
    vd_spawn /usr/lib/xorg/Xorg -config "$conf" -configdir "$VD_PROFILE" -displayfd 3 -nolisten tcp -noreset \
        -novtswitch -sharevts -logfile "$VD_PROFILE/xorg.log" 3>"$file" >"$VD_PROFILE/xorg.out" 2>&1
    vd_wait_for 100 test -s "$file" || { echo "Xorg did not start" >&2; cat "$VD_PROFILE/xorg.out" >&2; return 1; }
    export DISPLAY=":$(head -n1 "$file")" QT_QPA_PLATFORM=xcb
    VD_NEXT_OUTPUT=0
}

# WxH+X+Y: the next dummy output, with a mode of that size.
vd_output() {
    local geom="$1"
    local size="${geom%%+*}" pos="${geom#*+}"
    local output="DUMMY$VD_NEXT_OUTPUT" w="${size%x*}" h="${size#*x}"
    # A mode of that size (the name of a mode the driver already has is refused, and kept).
    xrandr --newmode "$size" 60 "$w" $((w + 8)) $((w + 16)) $((w + 32)) "$h" $((h + 1)) $((h + 2)) $((h + 3)) 2>/dev/null || true
    xrandr --addmode "$output" "$size" 2>/dev/null || true
    xrandr --output "$output" --mode "$size" --pos "${pos%+*}x${pos#*+}" >/dev/null
    # A full probe: until one, clients that read the server's current state (GTK) miss the output.
    xrandr >/dev/null
    VD_NEXT_OUTPUT=$((VD_NEXT_OUTPUT + 1))
}

# NAME WxH+X+Y: about 96 dpi, so that Qt reports a scale of 1.
vd_monitor() {
    local name="$1" geom="$2"
    local w="${geom%%x*}" rest="${geom#*x}"
    local h="${rest%%+*}" pos="${rest#*+}"
    local x="${pos%%+*}" y="${pos#*+}"
    xrandr --setmonitor "$name" "$w/$((w * 254 / 960))x$h/$((h * 254 / 960))+$x+$y" "$VD_MONITOR_OUTPUT" >/dev/null
    VD_MONITOR_OUTPUT=none
}

vd_tray_mapped() { xwininfo -root -tree 2>/dev/null | grep -qi '"panel"\|trayer'; }

vd_tray() {
    vd_spawn trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
        >"$VD_PROFILE/trayer.log" 2>&1
    vd_wait_for 100 vd_tray_mapped || { echo "the tray host did not start" >&2; return 1; }
}

vd_session_bus() {
    local socket="$VD_PROFILE/session_bus"
    vd_spawn dbus-daemon --session --nofork --nopidfile --address="unix:path=$socket" >/dev/null 2>&1
    vd_wait_for 100 test -S "$socket" || { echo "the session bus did not start" >&2; return 1; }
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$socket"
}

vd_service() {
    local bin="${VD_BUILD_DIR:?}/bin/orvane-demo-service" file="$VD_PROFILE/port"
    vd_spawn "$bin" --port-file "$file" >"$VD_PROFILE/service.log" 2>&1
    vd_wait_for 100 test -s "$file" || { echo "the demo service did not start" >&2; cat "$VD_PROFILE/service.log" >&2; return 1; }
    export ORVANE_SERVICE_URL="http://127.0.0.1:$(cat "$file")"
}

# xwininfo lines: 0x... "name": ("orvane" "orvane")  WxH+x+y  +X+Y (the last pair is absolute).
vd_orvane_window() {
    xwininfo -root -tree 2>/dev/null | grep '("orvane" "orvane")' | grep -E "  $1\+" | head -n1 || true
}

# "W H X Y" (absolute position) of an xwininfo line.
vd_window_box() {
    sed -E 's/.* ([0-9]+)x([0-9]+)\+-?[0-9]+\+-?[0-9]+ +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2 \3 \4/' <<<"$1"
}
