#!/usr/bin/env bash
# Checks scripts/sandbox.sh: it refuses without root, builds the promised network, passes the
# inner command's status on, ends the inner command and removes its namespaces on every way out
# (normal end, crash, SIGTERM, SIGINT, SIGHUP), clears namespaces left by a killed run, runs the
# dialog as the user who called sudo (inside the sandbox, on that user's display) and as root
# with --as-root, prints no error where another mount namespace's network namespaces are listed,
# and leaves the machine's own links and routes as they were.
#
#   sandbox-test.sh [KORVEL]   with a Korvel binary, also starts it in the sandbox offscreen
#                              and ends it with SIGTERM
set -uo pipefail
# Job control: background runs keep SIGINT, as a script started from a terminal has it.
set -m

repo=$(cd "$(dirname "$0")/../.." && pwd)
sandbox=$repo/scripts/sandbox.sh
korvel=${1:-}
. "$(dirname "$0")/report.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every case says for itself whether sudo was used (the suite itself may run under sudo).
unset SUDO_USER SUDO_UID SUDO_GID

if [ "$(id -u)" -ne 0 ]; then
  echo "sandbox-test.sh makes network namespaces: run it as root." >&2
  exit 1
fi

host_state() {
  ip -o link show | awk -F': ' '{print $2}'
  ip -4 route show table all
  ip -4 rule show
}

namespace_gone() {
  [ ! -e "/run/netns/$1" ] && [ ! -e "/run/netns/$1-up" ]
}

wait_for_namespace() {
  local name=$1
  for _ in $(seq 100); do
    [ -e "/run/netns/$name" ] && return 0
    sleep 0.1
  done
  return 1
}

# The command that the sandbox runs, by its name among the sandbox script's children.
wait_for_child() {
  local parent=$1 name=$2 child
  for _ in $(seq 100); do
    child=$(pgrep -P "$parent" -x "$name" | head -n 1)
    if [ -n "$child" ]; then
      echo "$child"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Korvel handles SIGTERM once its start-up has set up the handler; before that it would just die.
wait_for_sigterm_handler() {
  local mask
  for _ in $(seq 200); do
    mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null) || return 1
    [ -n "$mask" ] || return 1
    (((0x$mask >> 14) & 1)) && return 0
    sleep 0.05
  done
  return 1
}

host_before=$(host_state)

# Without root: a clear refusal, and nothing made. The unprivileged user gets the script's text,
# not its path: the checkout may lie in a folder that only its owner can enter (a home directory
# of mode 700, a mktemp -d folder).
before=$(ip netns list)
if output=$(cd / && setpriv --reuid=65534 --regid=65534 --clear-groups \
  bash -c "$(cat "$sandbox")" sandbox.sh -- true 2>&1); then
  fail "refuses without root" "it ran: $output"
elif ! grep -q "sudo" <<<"$output" || [ "$(ip netns list)" != "$before" ]; then
  fail "refuses without root" "message: $output"
else
  pass "refuses without root"
fi

# The network, as the machine inside sees it.
inspect='ip -o link show | sed "s/^/link /"; ip -o -4 address show; ip -4 route show table all; ip -4 rule show'
if ! "$sandbox" -- sh -c "$inspect" >"$work/inside" 2>"$work/stderr"; then
  fail "builds the network" "$(cat "$work/stderr")"
else
  name=$(sed -n 's/^Sandbox network namespace: \([^ ]*\).*/\1/p' "$work/stderr")
  expectations=(
    "^link [0-9]+: eth0@[^:]*: .*UP"
    "^link [0-9]+: wlan0@[^:]*: .*UP"
    "^link [0-9]+: tun0: "
    "alias Wireless Network Adapter \(sandbox\)"
    "eth0 +inet 192\.168\.1\.23/24 "
    "eth0 +inet 172\.20\.4\.23/24 "
    "wlan0 +inet 192\.168\.50\.23/24 .*valid_lft 86[0-9]{3}sec"
    "tun0 +inet 10\.8\.0\.6/24 "
    "^default via 192\.168\.1\.1 dev eth0 proto static metric 100 *$"
    "^default via 192\.168\.50\.1 dev wlan0 proto dhcp metric 600 *$"
    "^default via 192\.168\.1\.254 dev eth0 table 100 *$"
    "^203\.0\.113\.0/24 via 192\.168\.1\.254 dev eth0 table 100 *$"
    "^blackhole 198\.51\.100\.0/24 *$"
    "^unreachable 10\.66\.0\.0/16 *$"
    "^192\.0\.2\.0/24 proto static *$"
    "nexthop via 192\.168\.1\.1 dev eth0 weight 1"
    "nexthop via 192\.168\.50\.1 dev wlan0 weight 2"
    "^10\.200\.0\.0/16 dev tun0 "
    "from 172\.20\.4\.23 lookup 100"
  )
  missing=()
  for pattern in "${expectations[@]}"; do
    grep -Eq -- "$pattern" "$work/inside" || missing+=("$pattern")
  done
  # Exactly three adapters besides lo, and no gateway through the tunnel.
  adapters=$(grep -Ec '^link [0-9]+: (eth0|wlan0|tun0)[@:]' "$work/inside")
  [ "$(grep -Ec '^link ' "$work/inside")" -eq 4 ] && [ "$adapters" -eq 3 ] ||
    missing+=("exactly lo, eth0, wlan0 and tun0")
  ! grep -Eq '^default .*dev tun0' "$work/inside" || missing+=("no default route via tun0")
  if [ ${#missing[@]} -eq 0 ]; then
    pass "builds the network"
  else
    fail "builds the network" "missing: ${missing[*]}" "inside:" "$(cat "$work/inside")"
  fi
  if [ -n "$name" ] && namespace_gone "$name"; then
    pass "removes the namespaces after a normal end"
  else
    fail "removes the namespaces after a normal end" "name '$name'; left: $(ip netns list)"
  fi
fi

# The inner command's status comes out, and a crash inside still removes the namespaces.
statuses=("exit 7:7" "kill -SEGV \$\$:139")
for entry in "${statuses[@]}"; do
  inner=${entry%:*}
  want=${entry##*:}
  "$sandbox" -- sh -c "$inner" 2>"$work/stderr"
  got=$?
  name=$(sed -n 's/^Sandbox network namespace: \([^ ]*\).*/\1/p' "$work/stderr")
  if [ "$got" -eq "$want" ] && [ -n "$name" ] && namespace_gone "$name"; then
    pass "'$inner' inside: status $want, namespaces removed"
  else
    fail "'$inner' inside: status $want, namespaces removed" "status $got, name '$name'," \
      "namespaces: $(ip netns list)"
  fi
done

# A signal to the sandbox ends the command inside and removes the namespaces.
for entry in TERM:143 INT:130 HUP:129; do
  signal=${entry%:*}
  want=${entry#*:}
  "$sandbox" -- sleep 300 2>/dev/null &
  script=$!
  name=korvel-sandbox-$script
  if ! wait_for_namespace "$name" || ! inner=$(wait_for_child "$script" sleep); then
    fail "SIG$signal ends the sandbox" "the sandbox did not start"
    kill -KILL "$script" 2>/dev/null
    wait "$script"
    continue
  fi
  kill "-$signal" "$script"
  wait "$script"
  got=$?
  if [ "$got" -eq "$want" ] && namespace_gone "$name" && ! kill -0 "$inner" 2>/dev/null; then
    pass "SIG$signal ends the command inside and removes the namespaces"
  else
    fail "SIG$signal ends the command inside and removes the namespaces" "status $got" \
      "namespaces: $(ip netns list)" "inner process $inner alive: $(kill -0 "$inner" 2>&1 && echo yes)"
    kill -KILL "$inner" 2>/dev/null
  fi
done

# A sandbox whose script was killed outright is cleared by the next run, also when only its
# upstream namespace was left.
for leftover in both upstream; do
  true &
  dead=$!
  wait "$dead"
  orphan=korvel-sandbox-$dead
  "$repo/scripts/sandbox-network.sh" "$orphan"
  [ "$leftover" = both ] || ip netns delete "$orphan"
  if "$sandbox" -- true 2>/dev/null && namespace_gone "$orphan"; then
    pass "clears the namespaces of a killed run ($leftover left)"
  else
    fail "clears the namespaces of a killed run ($leftover left)" "namespaces: $(ip netns list)"
    "$repo/scripts/sandbox-network.sh" --remove "$orphan"
  fi
done

# Korvel itself, offscreen: it starts in the sandbox and SIGTERM ends both.
if [ -n "$korvel" ]; then
  QT_QPA_PLATFORM=offscreen "$sandbox" --korvel "$korvel" >"$work/korvel.out" 2>&1 &
  script=$!
  name=korvel-sandbox-$script
  if inner=$(wait_for_child "$script" korvel) && wait_for_sigterm_handler "$inner"; then
    kill -TERM "$script"
    wait "$script"
    got=$?
    if [ "$got" -eq 143 ] && namespace_gone "$name" && ! kill -0 "$inner" 2>/dev/null; then
      pass "Korvel runs in the sandbox and ends with it"
    else
      fail "Korvel runs in the sandbox and ends with it" "status $got" \
        "namespaces: $(ip netns list)" "$(cat "$work/korvel.out")"
    fi
  else
    kill -TERM "$script" 2>/dev/null
    wait "$script"
    fail "Korvel runs in the sandbox and ends with it" "Korvel did not keep running:" \
      "$(cat "$work/korvel.out")"
  fi
fi

# Started through sudo, the dialog runs as the user who called it, inside the sandbox, with that
# user's home and a runtime folder of their own, on the display sudo passed on; --as-root keeps
# root. A stand-in for Korvel reports what it was given.
chmod 755 "$work"
cat >"$work/stand-in" <<'STAND_IN'
#!/bin/sh
{
  echo "uid $(id -u) gid $(id -g)"
  echo "home $HOME user $USER"
  echo "display $DISPLAY cookie $XAUTHORITY"
  echo "runtime $(stat -c '%u %a' "$XDG_RUNTIME_DIR")"
  echo "made $XDG_RUNTIME_DIR $(dirname "$XAUTHORITY")"
  ip -o -4 address show | awk '{print "address", $4}'
} >"$KORVEL_TEST_REPORT"
STAND_IN
chmod 755 "$work/stand-in"
mkdir "$work/reports"
chown 65534:65534 "$work/reports"
nobody_home=$(getent passwd 65534 | cut -d: -f6)
printf 'cookie\n' >"$work/Xauthority"
chmod 600 "$work/Xauthority"
for mode in user root; do
  arguments=(--korvel "$work/stand-in")
  # The cookie is root's (as sudo xvfb-run makes one): the user is given a copy of their own.
  want="uid 65534 gid 65534|home $nobody_home user nobody|runtime 65534 700"
  want+="|display :98 cookie /tmp/korvel-sandbox-cookie."
  description="from sudo, the dialog runs as the calling user inside the sandbox"
  if [ "$mode" = root ]; then
    arguments=(--as-root "${arguments[@]}")
    want="uid 0 gid 0|display :98 cookie $work/Xauthority"
    description="from sudo with --as-root, the dialog runs as root inside the sandbox"
  fi
  want+="|address 192.168.1.23/24"
  report=$work/reports/$mode
  env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY SUDO_USER=nobody SUDO_UID=65534 SUDO_GID=65534 \
    DISPLAY=:98 XAUTHORITY="$work/Xauthority" KORVEL_TEST_REPORT="$report" \
    "$sandbox" "${arguments[@]}" >"$work/as-$mode.out" 2>&1
  missing=()
  IFS='|' read -ra lines <<<"$want"
  for line in "${lines[@]}"; do
    grep -qF -- "$line" "$report" 2>/dev/null || missing+=("$line")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    pass "$description"
  else
    fail "$description" "missing: ${missing[*]}" "report: $(cat "$report" 2>&1)" \
      "$(cat "$work/as-$mode.out")"
  fi
done
left=()
for folder in $(sed -n 's/^made //p' "$work/reports/user" 2>/dev/null); do
  [ ! -e "$folder" ] || [ "$folder" = "$work" ] || left+=("$folder")
done
if [ ${#left[@]} -eq 0 ]; then
  pass "the user's runtime folder and cookie copy are removed at the end"
else
  fail "the user's runtime folder and cookie copy are removed at the end" "left: ${left[*]}"
fi

# Where another mount namespace made network namespaces, /run/netns here holds their names with
# nothing mounted; `ip netns list` prints an error for each. The sandbox prints nothing but its
# own line. Tried in a private mount namespace, so that the machine's /run/netns stays as it is.
unshare --mount --propagation private -- sh -c '
  mount -t tmpfs -o mode=0755 tmpfs /run/netns &&
  touch /run/netns/made-elsewhere &&
  "$1" -- true' sh "$sandbox" >"$work/stale.out" 2>&1
if [ "$(grep -vc '^Sandbox network namespace: ' "$work/stale.out")" -eq 0 ]; then
  pass "no error lines where /run/netns names namespaces of another mount namespace"
else
  fail "no error lines where /run/netns names namespaces of another mount namespace" \
    "$(cat "$work/stale.out")"
fi

if [ "$(host_state)" = "$host_before" ]; then
  pass "the machine's own links, routes and rules are unchanged"
else
  fail "the machine's own links, routes and rules are unchanged" \
    "$(diff <(echo "$host_before") <(host_state))"
fi

finish
