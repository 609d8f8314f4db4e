#!/usr/bin/env bash
# Runs one test program in a throwaway home, with a private session bus and, when asked, its own
# Xvfb display (with virtual monitors and a tray host) and a private system bus.
#   run-test.sh [--xvfb] [--monitors NAME:WxH+X+Y,...] [--tray] [--system-bus] -- PROGRAM ARGS...
set -euo pipefail

xvfb=0 tray=0 systembus=0 monitors=""
while [ $# -gt 0 ]; do
    case "$1" in
        --xvfb) xvfb=1 ;;
        --tray) tray=1; xvfb=1 ;;
        --monitors) monitors="$2"; xvfb=1; shift ;;
        --system-bus) systembus=1 ;;
        --) shift; break ;;
        *) echo "run-test.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
sandbox="$(mktemp -d "${TMPDIR:-/tmp}/orvane-test.XXXXXX")"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$sandbox"
}
trap cleanup EXIT

export HOME="$sandbox/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_STATE_HOME="$HOME/.local/state" XDG_RUNTIME_DIR="$sandbox/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export ORVANE_TEST_SANDBOX=1
export ORVANE_ARTIFACTS="${ORVANE_ARTIFACTS:-$PWD/artifacts}"
mkdir -p "$ORVANE_ARTIFACTS"
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --disable-background-networking}"
unset XDG_CURRENT_DESKTOP SWAYSOCK WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS ORVANE_DESKTOP_BACKEND ORVANE_SERVICE_URL

if [ "$xvfb" = 1 ]; then
    dispfile="$sandbox/display"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$dispfile" >"$sandbox/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 1 200); do [ -s "$dispfile" ] && break; sleep 0.05; done
    [ -s "$dispfile" ] || { echo "Xvfb did not start" >&2; cat "$sandbox/xvfb.log" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$dispfile")"
    export QT_QPA_PLATFORM=xcb
    if [ -n "$monitors" ]; then
        # The first monitor takes over Xvfb's one output ("screen"), so that no monitor covering
        # the whole root window is left beside the ones asked for; the others have no output.
        IFS=',' read -ra mons <<<"$monitors"
        output=screen
        for m in "${mons[@]}"; do
            # NAME:WxH+X+Y  ->  xrandr --setmonitor NAME W/WMMxH/HMM+X+Y none (about 96 dpi)
            name="${m%%:*}" geom="${m#*:}"
            w="${geom%%x*}" rest="${geom#*x}" h="${rest%%+*}" pos="${rest#*+}"
            x="${pos%%+*}" y="${pos#*+}"
            xrandr --setmonitor "$name" "$w/$((w * 254 / 960))x$h/$((h * 254 / 960))+$x+$y" "$output" >/dev/null
            output=none
        done
    fi
    if [ "$tray" = 1 ]; then
        trayer --edge top --align right --widthtype request --height 24 --SetDockType true >"$sandbox/trayer.log" 2>&1 &
        pids+=($!)
        # The tray host is ready once its panel window is mapped.
        for _ in $(seq 1 100); do
            xwininfo -root -tree 2>/dev/null | grep -qi '"panel"\|trayer' && break
            sleep 0.05
        done
    fi
else
    export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi

if [ "$systembus" = 1 ]; then
    cat >"$sandbox/system.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$sandbox/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$sandbox/system.conf" --nofork --nopidfile >"$sandbox/sysbus.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 1 100); do [ -S "$sandbox/system_bus_socket" ] && break; sleep 0.05; done
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$sandbox/system_bus_socket"
fi

cd "$sandbox"
set +e
dbus-run-session -- "$@"
rc=$?
set -e
exit $rc
