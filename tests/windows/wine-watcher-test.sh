#!/usr/bin/env bash
# How the end of korvel.exe takes the route handler's temporary routes with it, under Wine. Wine's
# route writes are stubs, so the program runs in its test build over the Windows-rules stand-in:
# the same composition (dialog and route watcher, a program of its own beside it), a routing
# table in a file that both processes share, and a trace line for every delete call. For each way
# the program ends, after two handler routes (one through a gateway, one on-link), each recorded
# route's delete must be called exactly once, and every process must end by itself. Each
# scenario drives the window with one driver script (one Wine start), not a start per step.
# Changes no route of this machine; needs no root.
#   wine-watcher-test.sh standin-program.exe driver.exe
set -euo pipefail

program=$1 driver=$2
watcher=$(dirname "$program")/korvel-standin-watcher.exe
program_image=$(basename "$program") watcher_image=$(basename "$watcher")
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../cmake/wine-run.sh
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
work=$(mktemp -d /tmp/korvel-watcher.XXXXXX)
export WINEPREFIX=$work/prefix
failures=0
xvfb_pid=

cleanup() {
  "$wineserver" -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

check() {  # check <what> <expected> <actual>
  if [ "$2" == "$3" ]; then
    echo "PASS: $1"
  else
    echo "FAIL: $1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | sed 's/^/    /' || true
    failures=$((failures + 1))
  fi
}

# A private display first, then the prefix (see wine-namespace-test.sh for why in this order).
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
"$wine_run" wineboot -i >/dev/null 2>&1

drive() { "$wine_run" "$driver" "$@" | tr -d '\r'; }
# A scenario's steps, one a line on standard input, in one driver process.
drive_script() { "$wine_run" "$driver" script | tr -d '\r'; }
windows_path() { "$wine_run" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
state=$work/state trace=$work/trace
export KORVEL_STANDIN_STATE KORVEL_STANDIN_TRACE
KORVEL_STANDIN_STATE=$(windows_path "$state")
KORVEL_STANDIN_TRACE=$(windows_path "$trace")

# Waits until every process of the prefix has ended (the dialog, the watcher and Wine's own);
# false when they have not after 60 s.
all_ended() { timeout 60 "$wineserver" -w; }

# The program with two handler routes: 44.0.0.0/8 through 192.168.1.1 on interface 11, and
# 45.0.0.0/8 on-link on interface 12 (Gate 0.0.0.0).
start_with_two_routes() {
  rm -f "$state" && : >"$trace"
  "$wine_run" "$program" &
  # The dialog fills its fields (CAI 12) at the end of its start-up; what is typed before that
  # would be overwritten.
  drive_script <<'STEPS' || { echo "the handler did not add both routes:"; drive log | sed 's/^/    /'; return 1; }
wait-text 1003 12
settext 1003 44
settext 1002 192.168.1.1
send 1009
settext 1003 45
settext 1002 0.0.0.0
send 1009
wait-log 2 SUCCEED Handler Add
STEPS
}

deleted_by() {  # the trace expected when <role> deleted both routes
  printf 'delete 44.0.0.0 255.0.0.0 192.168.1.1 11 %s 0\ndelete 45.0.0.0 255.0.0.0 0.0.0.0 12 %s 0\n' \
    "$1" "$1"
}
ended() { all_ended && echo ended || echo "still running"; }

# --- Forced end by the image name: taskkill /f /im ends every process of that name without any
# of its code running; the watcher is a program of another name. Before it, the handler's Remove
# of 45.0.0.0 (deleted in the documented on-link form, next hop 0.0.0.0): the watcher hears that
# it no longer has to answer for it.
start_with_two_routes
drive_script <<'STEPS'
settext 1003 45
send 1010
wait-log 1 SUCCEED Handler Delete CAI:45
STEPS
"$wine_run" taskkill /f /im "$program_image" >/dev/null
check "taskkill /f /im: every process ends" ended "$(ended)"
check "taskkill /f /im: the watcher deletes the route still recorded, exactly once" \
  "delete 44.0.0.0 255.0.0.0 192.168.1.1 11 watcher 0
delete 45.0.0.0 255.0.0.0 0.0.0.0 12 korvel 0" "$(sort "$trace")"

# --- The watcher ended first, then the dialog: Korvel starts a new watcher and tells it both
# routes, and that one deletes them.
start_with_two_routes
"$wine_run" taskkill /f /im "$watcher_image" >/dev/null
sleep 2
"$wine_run" taskkill /f /im "$program_image" >/dev/null
check "watcher ended, then the dialog: every process ends" ended "$(ended)"
check "watcher ended, then the dialog: the new watcher deletes both routes, each once" \
  "$(deleted_by watcher)" "$(sort "$trace")"

# --- End of session: Windows ends the program after WM_ENDSESSION; its routes go in it.
start_with_two_routes
"$wine_run" wineboot --end-session --force >/dev/null 2>&1 || true
check "end of session: every process ends" ended "$(ended)"
check "end of session: each route deleted exactly once, at WM_ENDSESSION" \
  "$(deleted_by korvel)" "$(sort "$trace")"

# --- Orderly close (Cancel): the dialog's teardown deletes them, the watcher hears the goodbye.
# Before it, the window's other route buttons: the third Src Ip (interface metric 50), "Add
# Route" and "Remove" of 46.0.0.0/8, "Handler List", then "Clear" empties the log.
start_with_two_routes
check "Src Ip, Add Route, Remove and Handler List in the window" \
  "SUCCESS Adding- Dest:46.0.0.0 Mask:255.0.0.0 Gate:172.16.0.1 IP:172.16.0.9 Metric:50
SUCCESS Deleting - Dest:46.0.0.0
--- List Route Handler Tables (2) ---
Table[0] Add:T CAI:44 Dest:44.0.0.0 Gate:192.168.1.1
Table[1] Add:T CAI:45 Dest:45.0.0.0 Gate:0.0.0.0" "$(drive_script <<'STEPS' | tail -5
select 2
wait-text 1002 172.16.0.1
settext 1003 46
send 1004
send 1005
send 1011
log
STEPS
)"
check "Clear empties the log" "" "$(printf 'send 1008\nlog\n' | drive_script)"
: >"$trace"
drive click 2
check "orderly close: every process ends" ended "$(ended)"
check "orderly close: each route deleted exactly once, never again by the watcher" \
  "$(deleted_by korvel)" "$(sort "$trace")"

# --- A watcher's command line typed by hand names no inherited handles: it does nothing, ends.
: >"$trace"
status=0
timeout 60 "$wine_run" "$watcher" --route-watcher 4 8 || status=$?
check "started by hand, the watcher ends at once with 0" 0 "$status"
check "started by hand, the watcher deletes nothing" "" "$(cat "$trace")"
all_ended || true

# --- The log's scroll box dragged to the end of 70,000 lines shows the last ones: its position
# is read in 32 bits, where the 16 of WM_VSCROLL would snap back below line 65,536.
KORVEL_STANDIN_STATE='' KORVEL_STANDIN_ROUTES=70000 "$wine_run" "$program" &
drive click 1006
for _ in $(seq 150); do
  [ "$(drive lines)" -ge 70000 ] && break
  sleep 0.2
done
# The scroll bar runs down the list box's right edge, its box at the top below the arrow.
top_line_before=$(drive topline)
read -r lx ly lw lh <<<"$(drive box 1000)"
xdotool mousemove $((lx + lw - 8)) $((ly + 22)) mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((lx + lw - 8)) $((ly + 22 + (lh - 30) * step / 10))
  sleep 0.1
done
xdotool mouseup 1
sleep 1
top_line=$(drive topline)
check "the log's scroll box dragged to the end shows lines past 65,535 (was at $top_line_before)" \
  yes "$([ "$top_line" -gt 65535 ] && echo yes || echo "no: top line $top_line")"
drive click 2
all_ended || true

[ "$failures" -eq 0 ]
