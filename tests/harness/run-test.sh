#!/usr/bin/env bash
# Runs one test program in a throwaway home, with a private session bus and, when asked, its own
# Xvfb display (with virtual monitors and a tray host) and a private system bus; with
# --unprivileged, run as root it runs the program as the ordinary test user that setup.sh makes
# (desktop software such as sway refuses to run as root).
# With --xorg-outputs the display is Xorg's dummy driver with real RandR outputs DUMMY0... instead
# (GTK and Qt 5 programs see Xvfb's virtual monitors as one).
#   run-test.sh [--xvfb] [--monitors NAME:WxH+X+Y,...] [--xorg-outputs WxH+X+Y,...] [--tray] [--system-bus]
#               [--unprivileged] -- PROGRAM ARGS...
set -euo pipefail

xvfb=0 tray=0 systembus=0 unprivileged=0 monitors="" outputs=""
while [ $# -gt 0 ]; do
    case "$1" in
        --xvfb) xvfb=1 ;;
        --tray) tray=1; xvfb=1 ;;
        --monitors) monitors="$2"; xvfb=1; shift ;;
        --xorg-outputs) outputs="$2"; shift ;;
        --system-bus) systembus=1 ;;
        --unprivileged) unprivileged=1 ;;
        --) shift; break ;;
        *) echo "run-test.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../../scripts/lib/virtual-desktop.sh
source "$here/../../scripts/lib/virtual-desktop.sh"

vd_profile orvane-test
rmdir "$XDG_CONFIG_HOME/orvane" # a test starts from an empty profile
sandbox="$VD_PROFILE"
export ORVANE_TEST_SANDBOX=1
export ORVANE_ARTIFACTS="${ORVANE_ARTIFACTS:-$PWD/artifacts}"
mkdir -p "$ORVANE_ARTIFACTS"
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --disable-background-networking}"
unset DBUS_SESSION_BUS_ADDRESS ORVANE_DESKTOP_BACKEND ORVANE_SERVICE_URL

if [ -n "$outputs" ]; then
    vd_xorg
    IFS=',' read -ra outs <<<"$outputs"
    for o in "${outs[@]}"; do
        vd_output "$o"
    done
elif [ "$xvfb" = 1 ]; then
    vd_xvfb
    if [ -n "$monitors" ]; then
        IFS=',' read -ra mons <<<"$monitors"
        for m in "${mons[@]}"; do
            vd_monitor "${m%%:*}" "${m#*:}" # NAME:WxH+X+Y
        done
    fi
    if [ "$tray" = 1 ]; then
        vd_tray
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
    vd_spawn dbus-daemon --config-file="$sandbox/system.conf" --nofork --nopidfile >"$sandbox/sysbus.log" 2>&1
    vd_wait_for 100 test -S "$sandbox/system_bus_socket" || { echo "the system bus did not start" >&2; exit 1; }
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$sandbox/system_bus_socket"
fi

as_user=()
if [ "$unprivileged" = 1 ] && [ "$(id -u)" -eq 0 ]; then
    user="${ORVANE_TEST_USER:-orvane-test}"
    id "$user" >/dev/null 2>&1 || { echo "no user $user: run scripts/setup.sh" >&2; exit 1; }
    chown -R "$user:" "$sandbox"
    export ORVANE_ARTIFACTS="$ORVANE_ARTIFACTS/$user"
    mkdir -p "$ORVANE_ARTIFACTS"
    chown "$user:" "$ORVANE_ARTIFACTS"
    as_user=(setpriv --reuid="$user" --regid="$user" --init-groups)
fi

cd "$sandbox"
# In a session of its own, so that whatever the program's desktop software leaves behind (helpers
# that outlive the shell that started them) is stopped with it.
set +e
setsid "${as_user[@]}" dbus-run-session -- "$@" &
session=$!
wait "$session"
rc=$?
kill -KILL -- "-$session" 2>/dev/null
# Helpers that started a session of their own (KIO workers do) still carry the throwaway HOME.
# One grep reads every process's environment: a grep per process took minutes on a busy machine.
mapfile -t environs < <(grep -lzxF "HOME=$HOME" /proc/[0-9]*/environ 2>/dev/null)
for environ in "${environs[@]}"; do
    pid="${environ#/proc/}" pid="${pid%/environ}"
    if [ "$pid" != $$ ] && [[ " ${VD_PIDS[*]} " != *" $pid "* ]]; then
        kill -KILL "$pid" 2>/dev/null
    fi
done
set -e
exit $rc
