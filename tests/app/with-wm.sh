#!/bin/sh
# Runs a command on the X display in DISPLAY under a window manager, as a user's desktop has one.
#
# Usage: with-wm.sh none|openbox|metacity|xfwm4|kwin_x11 COMMAND [ARGS...]
#
# Starts the manager, waits until it has announced itself on the root window
# (_NET_SUPPORTING_WM_CHECK pointing at a window that carries the same property), runs the
# command with LINKBAR_TEST_WM set to the manager's name, then ends the manager. "none" runs the
# command on the bare server. Every run, the bare server's too, has a D-Bus session bus of its own
# (dbus-run-session), as every desktop gives its programs one. xfwm4's and KWin's compositing is
# off, which changes nothing the tests look at and spares the processor. The command's exit
# status is the script's.
set -u

if [ $# -lt 2 ]; then
    echo "usage: $0 none|openbox|metacity|xfwm4|kwin_x11 COMMAND [ARGS...]" >&2
    exit 2
fi
wm=$1

# A session bus of this run's own. Without one, each program that asks for the bus (Qt's
# accessibility bridge does, at a program's first widget; metacity does too) starts one for the
# display through dbus-launch, and a program's start was seen to hang there for good.
if [ -z "${LINKBAR_WM_BUS:-}" ]; then
    LINKBAR_WM_BUS=1
    export LINKBAR_WM_BUS
    exec dbus-run-session -- "$0" "$@"
fi

shift
LINKBAR_TEST_WM=$wm
export LINKBAR_TEST_WM

log=$(mktemp)
case $wm in
none)
    rm -f "$log"
    exec "$@"
    ;;
openbox)
    # No session manager and no autostart programs: the manager alone.
    openbox --sm-disable --replace >"$log" 2>&1 &
    ;;
metacity)
    metacity --sm-disable --replace >"$log" 2>&1 &
    ;;
xfwm4)
    xfwm4 --replace --compositor=off --sm-client-disable >"$log" 2>&1 &
    ;;
kwin_x11)
    KWIN_COMPOSE=N kwin_x11 --replace >"$log" 2>&1 &
    ;;
*)
    echo "$0: unknown window manager '$wm'" >&2
    rm -f "$log"
    exit 2
    ;;
esac
wm_pid=$!

stop_wm() {
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
    rm -f "$log"
}
trap stop_wm EXIT
trap 'exit 130' INT TERM

# The window the manager names on the root window, once that window names itself too.
announced() {
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$check" ] && xprop -id "$check" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "$check"
}

tries=0
until announced; do
    if ! kill -0 "$wm_pid" 2>/dev/null; then
        echo "$0: $wm ended before it managed the display:" >&2
        cat "$log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ]; then
        echo "$0: $wm did not announce itself within 30 s" >&2
        cat "$log" >&2
        exit 1
    fi
    sleep 0.1
done

"$@"
status=$?
trap - EXIT
stop_wm
exit "$status"
