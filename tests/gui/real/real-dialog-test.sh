#!/usr/bin/env bash
# The real program on a private X server, in a private network namespace this script makes
# (unshare), driven by pointer and keys through xdotool as a user would:
# - a cut-off row shows whole in a tooltip, a row that fits shows none;
# - selecting rows makes them the primary selection; the log's context menu copies them as
#   Ctrl+C does and selects all;
# - the dialog grows: the log follows, OK and Clear keep their distance to the edges, and the
#   window asks the window manager for the template's size as its smallest;
# - Shift+F10 and the Menu key open the window menu, and its About entry the About box;
# - Escape ends it with exit status 0.
# A preloaded library (DialogObserver.cpp) reports what the dialog shows.
#   real-dialog-test.sh korvel observer.so selection-reader
set -euo pipefail

if [ -z "${KORVEL_REAL_DIALOG_NAMESPACE:-}" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "FAIL: needs root to make a private network namespace (run under sudo)" >&2
    exit 1
  fi
  exec env KORVEL_REAL_DIALOG_NAMESPACE=1 unshare --net -- bash "$0" "$@"
fi

korvel=$1 observer=$2 reader=$3
for tool in Xvfb xdotool xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (packages xvfb, xdotool, x11-utils)"
    exit 77
  fi
done
# Sanitized builds: the observer is preloaded into the program before the sanitizer's runtime, Qt
# holds memory to the end on purpose, and libxkbcommon-x11 hands strndup a counted buffer without a
# terminating NUL (sound, but strict string checks call it a read past the end): none of that is
# what this test looks at.
asan_options=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:detect_leaks=0
asan_options+=:strict_string_checks=0
export ASAN_OPTIONS=$asan_options
work=$(mktemp -d /tmp/korvel-real-dialog.XXXXXX)
seen=$work/seen
failures=0
xvfb_pid= korvel_pid=

cleanup() {
  [ -n "$korvel_pid" ] && kill "$korvel_pid" 2>/dev/null || true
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

# A table whose rows run past the log's right edge.
ip link set lo up
ip link add wired0 type veth peer name wired1
ip addr add 192.168.50.10/24 dev wired0
ip link set wired0 up
ip link set wired1 up
ip route add default via 192.168.50.1 dev wired0 metric 100

exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1000x24 >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# What the observer last saw: the value of a line by its first words.
fact() { grep -m1 "^$1 " "$seen" 2>/dev/null | cut -d' ' -f$(($(wc -w <<<"$1") + 1))- || true; }
# Waits up to 10 s for the fact to read as expected (or, with "-", to be absent); says it.
await() {  # await <fact> <expected>
  local value
  for _ in $(seq 100); do
    value=$(fact "$1")
    if { [ "$2" = - ] && ! grep -q "^$1 " "$seen" 2>/dev/null; } || [ "$value" = "$2" ]; then
      break
    fi
    sleep 0.1
  done
  if [ "$2" = - ] && ! grep -q "^$1 " "$seen" 2>/dev/null; then echo -; else fact "$1"; fi
}
centre() {  # centre <fact>: the middle of the place it names
  read -r x y w h _ <<<"$(fact "$1")"
  echo "$((x + w / 2)) $((y + h / 2))"
}
row_text() { fact "row $1" | cut -d' ' -f5-; }
selection() { timeout 10 "$reader" "$1" || true; }

env KORVEL_OBSERVE_FILE="$seen" LD_PRELOAD="$observer" QT_QPA_PLATFORM=xcb "$korvel" \
  >"$work/korvel.log" 2>&1 &
korvel_pid=$!
for _ in $(seq 150); do grep -q '^control 1000 ' "$seen" 2>/dev/null && break; sleep 0.1; done
window=$(xdotool search --name '^Korvel' | head -1)
read -r _ _ open_width open_height <<<"$(fact dialog)"

# --- The window asks for the template's size as its smallest, and for no largest.
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
check "the smallest size the window manager may give is the opening size" \
  "program specified minimum size: $open_width by $open_height" \
  "$(grep -o 'program specified minimum size: .*' <<<"$hints")"
check "no largest size" "" "$(grep -o 'program specified maximum size.*' <<<"$hints" || true)"

# --- "List" fills the log.
read -r x y <<<"$(centre 'control 1006')"
xdotool mousemove "$x" "$y" click 1
for _ in $(seq 100); do grep -q '^row 2 ' "$seen" && break; sleep 0.1; done
first_row=$(row_text 0)
fitting=$(grep -m1 '^row [0-9]* .* -------------------------------$' "$seen" |
  cut -d' ' -f2)

# --- Tooltips: the whole of a cut-off row; none for the separator, which fits.
read -r x y <<<"$(centre 'row 0')"
xdotool mousemove "$x" "$y"
check "a pointer resting on a cut-off row shows it whole" "$first_row" "$(await tooltip "$first_row")"
xdotool mousemove 5 5
await tooltip - >/dev/null
read -r x y <<<"$(centre "row $fitting")"
xdotool mousemove "$x" "$y"
sleep 2
check "a row that fits shows no tooltip" "-" "$(await tooltip -)"

# --- Selecting rows makes them the primary selection.
read -r x y <<<"$(centre 'row 0')"
xdotool mousemove "$x" "$y" click 1
read -r x y <<<"$(centre 'row 2')"
xdotool mousemove "$x" "$y" keydown shift click 1 keyup shift
sleep 0.5
three_rows=$(printf '%s\n%s\n%s' "$first_row" "$(row_text 1)" "$(row_text 2)")
check "selected rows are the primary selection" "$three_rows" "$(selection primary)"

# --- The log's context menu: Copy is Ctrl+C's copy; Select All selects every row.
xdotool key ctrl+c
sleep 0.5
by_keys=$(selection clipboard)
check "Ctrl+C copies the selected rows" "$three_rows" "$by_keys"
read -r x y <<<"$(centre 'row 1')"
xdotool mousemove "$x" "$y" click 3
check "right-click on the log opens its menu" "logMenu" "$(await popup logMenu)"
xdotool key a
await popup - >/dev/null
xdotool mousemove "$x" "$y" click 3
await popup logMenu >/dev/null
xdotool key c
sleep 0.5
all_rows=$(grep '^row ' "$seen" | cut -d' ' -f7-)
check "Select All, then the menu's Copy, copies every row" "$all_rows" "$(selection clipboard)"
xdotool key ctrl+c
sleep 0.5
check "which is what Ctrl+C copies" "$all_rows" "$(selection clipboard)"

# --- Growing the dialog.
read -r _ _ ok_w ok_h <<<"$(fact 'control 1')"
read -r dx dy _ <<<"$(fact dialog)"
ok_before=$(fact 'control 1') clear_before=$(fact 'control 1008') log_before=$(fact 'control 1000')
xdotool windowsize "$window" $((open_width + 200)) $((open_height + 120))
await dialog "$dx $dy $((open_width + 200)) $((open_height + 120))" >/dev/null
moved() {  # moved <place> <dx> <dy> <dw> <dh>
  read -r x y w h <<<"$1"
  echo "$((x + $2)) $((y + $3)) $((w + $4)) $((h + $5))"
}
check "the log takes the extra width and height" "$(moved "$log_before" 0 0 200 120)" \
  "$(fact 'control 1000')"
check "OK keeps its distance to the right and bottom edges" \
  "$(moved "$ok_before" 200 120 0 0)" "$(fact 'control 1')"
check "Clear keeps its distance to the right and bottom edges" \
  "$(moved "$clear_before" 200 120 0 0)" "$(fact 'control 1008')"
check "row 0, cut off at the opening size, fits the grown log: no tooltip" "-" "$(
  read -r x y <<<"$(centre 'row 0')"; xdotool mousemove "$x" "$y"; sleep 2; await tooltip -)"
xdotool windowsize "$window" "$open_width" "$open_height"
await dialog "$dx $dy $open_width $open_height" >/dev/null
check "back at the opening size, the log is where the template puts it" "$log_before" \
  "$(fact 'control 1000')"

# --- The window menu by its keys, and the About box through it.
xdotool windowfocus --sync "$window" 2>/dev/null || true
read -r x y <<<"$(centre 'control 1')"
for keys in shift+F10 Menu; do
  xdotool key "$keys"
  check "$keys opens the window menu" "windowMenu" "$(await popup windowMenu)"
  xdotool key Escape
  await popup - >/dev/null
done
xdotool key shift+F10
await popup windowMenu >/dev/null
xdotool key a
check "the window menu's About entry opens the About box" "About Korvel" \
  "$(await modal 'About Korvel')"
xdotool key Escape
await modal - >/dev/null

# --- Escape ends the program with exit status 0.
xdotool key Escape
for _ in $(seq 100); do kill -0 "$korvel_pid" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$korvel_pid" || status=$?
korvel_pid=
check "Escape ends korvel with exit status 0" 0 "$status"

if [ "$failures" -ne 0 ]; then
  echo "--- korvel's output"; cat "$work/korvel.log"
fi
[ "$failures" -eq 0 ]
