#!/usr/bin/env bash
# The Windows layer's real read calls and the real korvel.exe, under Wine, inside a private
# network namespace that this script creates (unshare) with veth pairs, addresses and routes made
# by ip, which is also the witness. Wine's view of the network belongs to its wineserver, so the
# prefix is made and started inside the namespace and ended with wineserver -k. Wine's route
# writes are stubs that answer 0 and change nothing: nothing here changes a route through Wine.
#   wine-namespace-test.sh korvel.exe probe.exe driver.exe maker-url [screenshot.png]
set -euo pipefail

if [ -z "${KORVEL_WINE_NAMESPACE:-}" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "FAIL: needs root to make a private network namespace (run under sudo)" >&2
    exit 1
  fi
  exec env KORVEL_WINE_NAMESPACE=1 unshare --net -- bash "$0" "$@"
fi

korvel=$1 probe=$2 driver=$3 maker_url=$4 screenshot=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../cmake/wine-run.sh
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
work=$(mktemp -d /tmp/korvel-wine.XXXXXX)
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

# --- The namespace's network: two adapters, one with two addresses, routes in two tables.
ip link set lo up
ip link add wired0 type veth peer name wired1
ip link add wlan0 type veth peer name wlan1
ip addr add 192.168.50.10/24 dev wired0
ip addr add 192.168.50.11/24 dev wired0
ip addr add 10.20.0.5/16 dev wlan0
for link in wired0 wired1 wlan0 wlan1; do ip link set "$link" up; done
ip route add default via 192.168.50.1 dev wired0 metric 100
ip route add 10.9.0.0/16 via 10.20.0.1 dev wlan0 metric 50
ip route add 172.16.0.0/12 via 10.20.0.1 dev wlan0 table 100

if_index() { ip -j link show dev "$1" | jq -r '.[0].ifindex'; }
mask_length() {
  local bits=0 part
  IFS=. read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    while [ "$part" -gt 0 ]; do bits=$((bits + (part & 1))); part=$((part >> 1)); done
  done
  echo "$bits"
}
length_mask() {
  local length=$1 mask="" i part
  for i in 1 2 3 4; do
    if [ "$length" -ge 8 ]; then part=255; length=$((length - 8));
    else part=$(((255 << (8 - length)) & 255)); length=0; fi
    mask+="${mask:+.}$part"
  done
  echo "$mask"
}

# The private display comes first: the prefix's desktop process (explorer) is started by wineboot
# with the display it finds then. Made without one, it is replaced when the first windowed
# program arrives, and a dialog made during that swap fails (DialogBoxParamW answers -1 with
# ERROR_INVALID_WINDOW_HANDLE): about one start in two.
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")

"$wine_run" wineboot -i >/dev/null 2>&1
# There is no window manager on the private display: Wine draws the title bars itself.
"$wine_run" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
probe_output=$("$wine_run" "$probe" "$(if_index wired0)" 9999 | tr -d '\r')

# --- The forwarding table is the main table: destination, prefix, next hop, interface. On-link
# routes carry the interface's own address as next hop, as Windows lists them.
expected_routes=$(ip -j -4 route show table main | jq -r '.[] |
  [(if .dst == "default" then "0.0.0.0/0" elif (.dst | contains("/")) then .dst
    else .dst + "/32" end), (.gateway // .prefsrc), .dev] | @tsv' |
  while IFS=$'\t' read -r dst via dev; do echo "$dst $via $(if_index "$dev")"; done | sort)
wine_routes=$(grep '^route ' <<<"$probe_output" | while read -r _ dest mask hop index _; do
  echo "$dest/$(mask_length "$mask") $hop $index"; done | sort)
check "forwarding table = ip's main table" "$expected_routes" "$wine_routes"

# Metrics: Wine adds its own interface metric to the route's, so it is never below ip's.
metric_floor=$(ip -j -4 route show table main | jq -r '.[] | select(.metric != null) |
  "\(.dst) \(.metric)"' | while read -r dst metric; do
  [ "$dst" = default ] && dst=0.0.0.0/0
  got=$(grep '^route ' <<<"$probe_output" | while read -r _ d m _ _ m1 _; do
    [ "$d/$(mask_length "$m")" = "$dst" ] && echo "$m1"; done)
  [ -n "$got" ] && [ "$got" -ge "$metric" ] && echo ok || echo "$dst: $got < $metric"
done | sort -u)
check "route metrics are ip's metric or above" "ok" "$metric_floor"

# --- Adapters: every IPv4 address of every link but lo, in order, with its mask; the gateway of
# the first default route through the link, or 0.0.0.0.
default_via() {
  ip -j -4 route show table main default dev "$1" | jq -r '.[0].gateway // "0.0.0.0"'
}
expected_addresses=$(ip -j -4 addr show | jq -r '.[] | select(.ifname != "lo") | . as $l |
  .addr_info[] | [$l.ifindex, .local, .prefixlen, $l.ifname] | @tsv' |
  while IFS=$'\t' read -r index address length name; do
    echo "$index $address $(length_mask "$length") $(default_via "$name") $name"
  done)
check "adapters = ip -j addr" "$expected_addresses" "$(grep '^address ' <<<"$probe_output" | cut -d' ' -f2-)"

# A known index converts (status 0, a LUID that is not zero); an unknown one fails.
check "LUID of a known and an unknown index" "luid $(if_index wired0) 0 1
luid 9999 failed" "$(grep '^luid ' <<<"$probe_output" | awk '{print $1, $2, ($3 == 0 ? $3 " " $4 : "failed")}')"
check "the program's own version resource" "version 1.0.0.2" "$(grep '^version ' <<<"$probe_output")"

# --- The real program on the private display.
"$wine_run" "$korvel" &
korvel_pid=$!
drive() { "$wine_run" "$driver" "$@" | tr -d '\r'; }

check "caption" "Korvel - Vn: 1.0.0.2  ($maker_url)" "$(drive caption)"
check "the window menu's About command opens the About box" \
  "title=About Korvel text=An IPv4 routing table tool" "$(drive about)"

# "List" by a mouse click on the button, where the dialog put it.
read -r x y <<<"$(drive where 1006)"
xdotool mousemove "$x" "$y" click 1
sleep 2
if [ -n "$screenshot" ]; then
  import -window root -crop "$(drive geometry)" +repage "$screenshot"
  echo "screenshot: $screenshot"
fi
# Ctrl+A and Ctrl+C in the log copy every line, by keys on the keyboard (the prefix is new, so
# its clipboard was empty); then the same lines through WM_COPY.
read -r x y <<<"$(drive where 1000)"
xdotool mousemove "$x" "$y" click 1
xdotool key ctrl+a ctrl+c
sleep 1
keyboard_copy=$(drive clipboard)
log=$(drive log)
row_text() {  # dest mask hop index metric type proto
  local types=([1]=EIPFT_Other EIPFT_Invalid EIPFT_Local EIPFT_Remote)
  local protos=([1]=EIPFP_Other EIPFP_Local EIPFP_NetMgt EIPFP_ICMP)
  printf 'Dest:%s Mask:%s Gate:%s Adapt:%s Type:%s(%s) Proto:%s(%s) Metric:%s ' "$1" "$2" "$3" \
    "$4" "${types[$6]:-** Unknown Ip Forward Type **}" "$6" \
    "${protos[$7]:-** Unknown Ip Forward Forward **}" "$7" "$5"
}
expected_log=$(i=0; recap=$(row_text 0.0.0.0 0.0.0.0 0.0.0.0 0 0 0 0)
  while read -r _ dest mask hop index metric type proto; do
    echo "Row[$i]$(row_text "$dest" "$mask" "$hop" "$index" "$metric" "$type" "$proto")"
    [ "$dest" = 0.0.0.0 ] && recap=$(row_text "$dest" "$mask" "$hop" "$index" "$metric" "$type" "$proto")
    i=$((i + 1))
  done < <(grep '^route ' <<<"$probe_output")
  echo "-------------------------------"
  echo "$recap")
check "List fills the log in the listing's line format" "$expected_log" "$log"
check "Ctrl+A, Ctrl+C copy the log's lines" "$expected_log" "$keyboard_copy"

# --- The log readable to the end: the whole of a cut-off row in a tooltip (none for a row that
# fits), the context menu's Copy and Select All against the clipboard.
# The longest row is the one the log cuts off (Wine's log font is narrow enough for the others).
longest=$(awk '{ if (length($0) > length(best)) { best = $0; at = NR - 1 } } END { print at }' \
  <<<"$expected_log")
longest_row=$(sed -n "$((longest + 1))p" <<<"$expected_log")
fitting_row=$(($(grep -n -m1 -- '^-------------------------------$' <<<"$expected_log" | cut -d: -f1) - 1))
hover_tip() {  # hover_tip <row>: the tooltip once the pointer has rested on the row
  read -r x y <<<"$(drive row "$1")"
  xdotool mousemove 1 1 && sleep 0.5 && xdotool mousemove "$x" "$y"
  sleep 2
  drive tooltip
}
check "a pointer resting on a cut-off row shows it whole" "$longest_row" "$(hover_tip "$longest")"
check "a row that fits shows no tooltip" "-" "$(hover_tip "$fitting_row")"
read -r x y <<<"$(drive row "$longest")"
xdotool mousemove "$x" "$y" click 1
sleep 0.5
xdotool click 3
sleep 1
xdotool key c
sleep 1
check "the log's context menu copies the selected row" "$longest_row" "$(drive clipboard)"
xdotool click 3
sleep 1
xdotool key a
sleep 0.5
xdotool key ctrl+c
sleep 1
check "its Select All selects every row" "$expected_log" "$(drive clipboard)"

# --- Growing: the smallest frame is the opening one; the log takes the extra room, OK and
# Clear keep their distance to the right and bottom edges.
opening=$(drive geometry)
width=${opening%%x*} height=${opening#*x} height=${height%%+*}
check "the smallest frame is the opening one" "${width}x${height}" "$(drive minsize)"
log_box=$(drive box 1000) ok_box=$(drive box 1) clear_box=$(drive box 1008)
drive size $((width + 200)) $((height + 100))
sleep 1
moved() {  # moved <left top width height> <dx> <dy> <dw> <dh>
  read -r x y w h <<<"$1"
  echo "$((x + $2)) $((y + $3)) $((w + $4)) $((h + $5))"
}
check "grown, the log takes the extra width and height" "$(moved "$log_box" 0 0 200 100)" \
  "$(drive box 1000)"
check "grown, OK keeps its distance to the edges" "$(moved "$ok_box" 200 100 0 0)" "$(drive box 1)"
check "grown, Clear keeps its distance to the edges" "$(moved "$clear_box" 200 100 0 0)" \
  "$(drive box 1008)"
drive size "$width" "$height"
sleep 1
check "back at the opening size, the log is where the template puts it" "$log_box" \
  "$(drive box 1000)"

# The CAI field's validation, through OK.
drive settext 1003 300
read -r x y <<<"$(drive where 1)"
xdotool mousemove "$x" "$y" click 1
check "validation message for CAI 300" \
  "title=korvel text=Please enter an integer between 0 and 255." "$(drive message)"
sleep 1

# Escape ends the program, with exit code 0.
window=$(xdotool search --name '^Korvel - Vn' | head -1)
timeout 10 xdotool windowfocus --sync "$window" key Escape || xdotool key Escape
# A program that did not take the key would hold the test until its time-out: give it 30 s.
for _ in $(seq 300); do kill -0 "$korvel_pid" 2>/dev/null || break; sleep 0.1; done
kill "$korvel_pid" 2>/dev/null || true
status=0
wait "$korvel_pid" || status=$?
check "Escape ends korvel.exe with exit code 0" 0 "$status"

[ "$failures" -eq 0 ]
