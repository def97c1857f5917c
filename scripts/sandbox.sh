#!/usr/bin/env bash
# Starts Korvel in a throwaway network namespace that holds a small, realistic network (see
# sandbox-network.sh), on the caller's display, and removes the namespace again when Korvel ends,
# by its own hand, by Ctrl+C, by a signal or by a crash. The machine's own links and routes are
# never touched: every route that Korvel adds or removes there is the sandbox's.
#
#   sudo scripts/sandbox.sh                      build Korvel if needed and start it inside
#   sudo scripts/sandbox.sh --korvel PATH        start that binary instead of building one
#   sudo scripts/sandbox.sh -- COMMAND [ARG...]  run COMMAND inside instead of Korvel, for
#                                                example a shell to look around with ip
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")

korvel=""
command=()
while [ $# -gt 0 ]; do
  case "$1" in
    --korvel)
      [ $# -ge 2 ] || { echo "$0: --korvel needs a path" >&2; exit 2; }
      korvel=$2
      shift 2
      ;;
    --)
      shift
      command=("$@")
      [ ${#command[@]} -gt 0 ] || { echo "$0: -- needs a command" >&2; exit 2; }
      break
      ;;
    -h | --help)
      sed -n '2,10s/^# \{0,1\}//p' "$0"
      exit 0
      ;;
    *)
      echo "$0: unknown argument '$1' (see $0 --help)" >&2
      exit 2
      ;;
  esac
done

if [ "$(id -u)" -ne 0 ]; then
  echo "The sandbox creates its own network namespace, which needs root: run it as" \
       "sudo $0" >&2
  exit 1
fi

# Runs a command as the owner of the build directory (of the working tree while there is none),
# so that a build started through sudo leaves no root-owned files in the user's clone, and one
# that root made (sudo scripts/test.sh) stays root's.
as_build_owner() {
  local owner
  if [ -d "$repo/build" ]; then
    owner=$(stat -c %U "$repo/build")
  else
    owner=$(stat -c %U "$repo")
  fi
  if [ "$owner" = root ] || [ "$owner" = UNKNOWN ]; then
    "$@"
  else
    runuser -u "$owner" -- "$@"
  fi
}

build_korvel() {
  "$repo/scripts/install-deps.sh"
  as_build_owner cmake -S "$repo" -B "$repo/build" -G Ninja -DKORVEL_BUILD_TESTS=OFF \
    -DKORVEL_BUILD_BENCH=OFF >/dev/null
  as_build_owner cmake --build "$repo/build" -j "$(nproc)" --target korvel
  korvel=$repo/build/src/programs/linux/korvel
}

# A display that the sandbox can reach: a local X server or Wayland compositor, whose socket is a
# file. A display over TCP (ssh -X gives localhost:10) lives on the machine's own loopback, which
# the sandbox's network does not have. A Qt platform that draws without a display (offscreen,
# for one) needs neither.
check_display() {
  case "${QT_QPA_PLATFORM:-}" in
    "" | xcb* | wayland*) ;;
    *) return ;;
  esac
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Korvel is a desktop program and there is no display here: run the sandbox in a" \
         "desktop session, or under a virtual X server (sudo xvfb-run -a $0)." >&2
    exit 1
  fi
  if [ -z "${WAYLAND_DISPLAY:-}" ] && [[ ${DISPLAY} != :* && ${DISPLAY} != unix:* ]]; then
    echo "The sandbox has a network of its own and cannot reach the display $DISPLAY over" \
         "TCP (ssh -X gives such a display): run it in a local desktop session, or under a" \
         "virtual X server (sudo xvfb-run -a $0)." >&2
    exit 1
  fi
}

# Through sudo, HOME is root's, so an X client would look for the user's cookie in the wrong
# place when XAUTHORITY is not set. The X cookie stays the user's: it is only pointed at.
find_x_cookie() {
  if [ -n "${XAUTHORITY:-}" ] || [ -z "${DISPLAY:-}" ] || [ -z "${SUDO_USER:-}" ]; then
    return
  fi
  local home
  home=$(getent passwd "$SUDO_USER" | cut -d: -f6)
  if [ -n "$home" ] && [ -r "$home/.Xauthority" ]; then
    export XAUTHORITY=$home/.Xauthority
  fi
}

# A sandbox whose script was killed outright (SIGKILL, power loss) left its namespaces behind;
# they carry the dead script's process id in their name.
remove_orphaned_sandboxes() {
  local ns pid
  for ns in $(ip netns list | awk '{print $1}'); do
    if [[ $ns =~ ^korvel-sandbox-([0-9]+)(-up)?$ ]]; then
      pid=${BASH_REMATCH[1]}
      if ! kill -0 "$pid" 2>/dev/null; then
        "$here/sandbox-network.sh" --remove "korvel-sandbox-$pid" || true
      fi
    fi
  done
}

name=korvel-sandbox-$$
child=""
runtime_dir=""
signals_seen=0

# shellcheck disable=SC2317  # run by the traps below
cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  if [ -n "$child" ] && kill -0 "$child" 2>/dev/null; then
    kill -TERM "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  "$here/sandbox-network.sh" --remove "$name" || status=1
  [ -z "$runtime_dir" ] || rm -rf "$runtime_dir"
  exit "$status"
}

# A signal to the script ends the program inside as Escape would (Korvel handles SIGTERM so), so
# that it deletes its own routes; a second signal does not wait any longer.
# shellcheck disable=SC2317  # run by the traps below
on_signal() {
  local number=$1
  signals_seen=$((signals_seen + 1))
  if [ -n "$child" ]; then
    if [ "$signals_seen" -gt 1 ]; then
      kill -KILL "$child" 2>/dev/null || true
    else
      kill -TERM "$child" 2>/dev/null || true
    fi
    wait "$child" 2>/dev/null || true
  fi
  exit $((128 + number))
}

if [ ${#command[@]} -eq 0 ]; then
  check_display
  if [ -z "$korvel" ]; then
    build_korvel
  fi
  if [ ! -x "$korvel" ]; then
    echo "$0: $korvel is not an executable Korvel" >&2
    exit 1
  fi
  find_x_cookie
  command=("$korvel")
fi

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  runtime_dir=$(mktemp -d /tmp/korvel-sandbox-runtime.XXXXXX)
  export XDG_RUNTIME_DIR=$runtime_dir
fi

remove_orphaned_sandboxes
trap cleanup EXIT
trap 'on_signal 2' INT
trap 'on_signal 15' TERM
trap 'on_signal 1' HUP

"$here/sandbox-network.sh" "$name"
echo "Sandbox network namespace: $name (look inside with: sudo ip netns exec $name ip route)" >&2

# In the background, so that the traps run as soon as a signal comes, not when the child ends;
# standard input stays the caller's, so that a shell inside can be used.
ip netns exec "$name" "${command[@]}" <&0 &
child=$!
set +e
wait "$child"
status=$?
set -e
child=""
exit "$status"
