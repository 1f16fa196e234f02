#!/bin/sh
# CPU time the side bar uses while it only watches the pointer.
#
# Usage: cpu_idle.sh PATH/TO/linkbar [none|openbox|metacity|all] [SECONDS]
#
# Starts the program under a private X server (xvfb-run) from a scratch folder holding a small
# address book, with the window manager named (default: all three, one after the other; "none" is
# the bare server), then measures its CPU time over SECONDS (default 10) in three states:
#   undocked   the side bar where it starts (top 50), pointer elsewhere
#   hidden     moved to top 10, pointer elsewhere: docked and hidden above the screen
#   shown      docked, pointer resting on the side bar (top 0)
# and prints the share of one core each used, from utime+stime in /proc/PID/stat and, where the
# kernel offers it, from the finer run time of all its threads in /proc/PID/task/*/schedstat.
# Needs xvfb-run, xdotool, x11-utils and the window managers. Build the program without
# sanitizers for figures worth quoting.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 PATH/TO/linkbar [none|openbox|metacity|all] [SECONDS]" >&2
    exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
wm=${2:-all}
case $wm in
'' | *[!0-9]*) seconds=${3:-10} ;;
*) # the older form: PATH SECONDS
    seconds=$wm
    wm=all
    ;;
esac

if [ "$wm" = all ]; then
    status=0
    for one in none openbox metacity; do
        "$0" "$1" "$one" "$seconds" || status=1
    done
    exit $status
fi

if [ -z "${LINKBAR_BENCH_IN_X:-}" ]; then
    LINKBAR_BENCH_IN_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24" \
        "$here/../../tests/app/with-wm.sh" "$wm" "$0" "$1" "$wm" "$seconds"
fi

exe=$1
ticks_per_second=$(getconf CLK_TCK)

work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The program reads its data next to itself: a category with one entry, in GBK.
cp "$exe" "$work/linkbar"
printf '\263\243\323\303\r\n\tQt\r\n' >"$work/eadress.ead"
printf '\263\243\323\303\r\nhttps://www.qt.io\r\n' >"$work/urlmail.ead"
mkdir -p "$work/home/Favorites"

unset QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_SESSION_TYPE
HOME="$work/home" "$work/linkbar" >"$work/out.log" 2>&1 &
pid=$!

window=
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Orvane' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.2
done
if [ -z "$window" ]; then
    echo "the side bar did not appear" >&2
    cat "$work/out.log" >&2
    exit 1
fi

# utime + stime in clock ticks (fields 14 and 15; the name in field 2 holds no spaces here).
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$pid/stat"
}

# Run time of all the program's threads in nanoseconds, or nothing when the kernel keeps no
# such count.
run_ns() {
    if [ -r "/proc/$pid/schedstat" ]; then
        cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f\n", sum }'
    fi
}

# The top edge as the X server has it (a window manager may have put the window in a frame).
top_edge() {
    xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p'
}

measure() {
    name=$1
    sleep 1 # let the state settle
    t0=$(cpu_ticks)
    n0=$(run_ns)
    sleep "$seconds"
    t1=$(cpu_ticks)
    n1=$(run_ns)
    stat_share=$(awk -v d=$((t1 - t0)) -v hz="$ticks_per_second" -v s="$seconds" \
        'BEGIN { printf "%.3f", 100 * d / hz / s }')
    if [ -n "$n0" ] && [ -n "$n1" ]; then
        fine_share=$(awk -v d=$((n1 - n0)) -v s="$seconds" 'BEGIN { printf "%.4f", 100 * d / 1e9 / s }')
    else
        fine_share=n/a
    fi
    printf '%-8s %-9s top %6s   stat %7s%% (%d ticks)   schedstat %8s%% of a core over %ss\n' \
        "$wm" "$name" "$(top_edge)" "$stat_share" $((t1 - t0)) "$fine_share" "$seconds"
}

left=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')
away_x=10
away_y=700

xdotool mousemove "$away_x" "$away_y"
measure undocked

xdotool windowmove "$window" "$left" 10
measure hidden

xdotool mousemove $((left + 20)) 2
measure shown
