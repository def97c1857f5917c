#!/usr/bin/env bash
# Starts Korvel in a throwaway network namespace that holds a small, realistic network (see
# sandbox-network.sh), on the caller's display, and removes the namespace again when Korvel ends,
# by its own hand, by Ctrl+C, by a signal or by a crash. The machine's own links and routes are
# never touched: every route that Korvel adds or removes there is the sandbox's.
#
# Started through sudo, Korvel runs as the user who called sudo, on that user's display, as
# scripts/run.sh runs it: a route change starts the route helper through pkexec, which asks for
# an administrator's password (through the desktop's polkit agent) and changes routes inside the
# sandbox too. --as-root runs the whole dialog as root instead, as root alone can when no one
# called sudo.
#
#   sudo scripts/sandbox.sh                      build Korvel if needed and start it inside
#   sudo scripts/sandbox.sh --as-root            the same, the dialog running as root
#   sudo scripts/sandbox.sh --korvel PATH        start that binary instead of building one
#   sudo scripts/sandbox.sh -- COMMAND [ARG...]  run COMMAND inside as root instead of Korvel, for
#                                                example a shell to look around with ip
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")

korvel=""
command=()
as_root=false
while [ $# -gt 0 ]; do
  case "$1" in
    --as-root)
      as_root=true
      shift
      ;;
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
      sed -n '2,18s/^# \{0,1\}//p' "$0"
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
  as_build_owner cmake --build "$repo/build" -j "$(nproc)" --target korvel korvel-route-helper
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
         "desktop session, or under a virtual X server (sudo xvfb-run -a $0 --as-root; no" \
         "polkit agent answers there)." >&2
    exit 1
  fi
  if [ -z "${WAYLAND_DISPLAY:-}" ] && [[ ${DISPLAY} != :* && ${DISPLAY} != unix:* ]]; then
    echo "The sandbox has a network of its own and cannot reach the display $DISPLAY over" \
         "TCP (ssh -X gives such a display): run it in a local desktop session, or under a" \
         "virtual X server (sudo xvfb-run -a $0 --as-root; no polkit agent answers there)." >&2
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
# they carry the dead script's process id in their name. The names are read from the folder, not
# from `ip netns list`: that asks the kernel for every namespace's id, and a name whose namespace
# is mounted only in another mount namespace (tests make such ones) makes it print "Error: Peer
# netns reference is invalid."
remove_orphaned_sandboxes() {
  local path ns pid
  for path in /run/netns/korvel-sandbox-*; do
    [ -e "$path" ] || continue
    ns=${path##*/}
    if [[ $ns =~ ^korvel-sandbox-([0-9]+)(-up)?$ ]]; then
      pid=${BASH_REMATCH[1]}
      if ! kill -0 "$pid" 2>/dev/null; then
        "$here/sandbox-network.sh" --remove "korvel-sandbox-$pid" || true
      fi
    fi
  done
}

# The user the dialog runs as: the one who called sudo; root with --as-root, or when root itself
# started the sandbox.
dialog_user=""
if ! $as_root && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  dialog_user=$SUDO_USER
fi
as_dialog_user=()

# The session of the user who called sudo, as far as the dialog needs it: sudo passes DISPLAY and
# XAUTHORITY on but not the user's runtime folder, where a Wayland compositor's socket and the
# session bus live, so that is found again (/run/user/UID, as logind makes it). The dialog then
# runs as that user with their own groups, home and runtime folder; it is not a login, so it
# stays in the user's session, whose polkit agent is the one that pkexec's prompt goes to.
prepare_dialog_user() {
  local entry uid gid home
  if ! entry=$(getent passwd "$dialog_user"); then
    echo "$0: the user who called sudo, '$dialog_user', is unknown here" >&2
    exit 1
  fi
  IFS=: read -r _ _ uid gid _ home _ <<<"$entry"
  if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ "$(stat -c %u "$XDG_RUNTIME_DIR" 2>/dev/null)" != "$uid" ]
  then
    if [ "$(stat -c %u "/run/user/$uid" 2>/dev/null)" = "$uid" ]; then
      export XDG_RUNTIME_DIR=/run/user/$uid
    else
      runtime_dir=$(mktemp -d /tmp/korvel-sandbox-runtime.XXXXXX)
      chown "$uid:$gid" "$runtime_dir"
      export XDG_RUNTIME_DIR=$runtime_dir
    fi
  fi
  if [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${DISPLAY:-}" ] &&
    [ -S "$XDG_RUNTIME_DIR/wayland-0" ]; then
    export WAYLAND_DISPLAY=wayland-0
  fi
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -S "$XDG_RUNTIME_DIR/bus" ]; then
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
  fi
  as_dialog_user=(setpriv "--reuid=$uid" "--regid=$gid" --init-groups --
                  env "HOME=$home" "USER=$dialog_user" "LOGNAME=$dialog_user")
}

# An X cookie the user cannot read (root's own, as `sudo xvfb-run` makes one) is copied for the
# user: the dialog is to reach the display that the sandbox was started on.
hand_x_cookie_over() {
  if [ -z "${XAUTHORITY:-}" ] || [ ! -r "$XAUTHORITY" ] ||
    "${as_dialog_user[@]}" test -r "$XAUTHORITY"; then
    return
  fi
  cookie_dir=$(mktemp -d /tmp/korvel-sandbox-cookie.XXXXXX)
  cp "$XAUTHORITY" "$cookie_dir/Xauthority"
  chown -R "$(id -u "$dialog_user"):$(id -g "$dialog_user")" "$cookie_dir"
  export XAUTHORITY=$cookie_dir/Xauthority
}

name=korvel-sandbox-$$
child=""
runtime_dir=""
cookie_dir=""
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
  [ -z "$cookie_dir" ] || rm -rf "$cookie_dir"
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

trap cleanup EXIT
trap 'on_signal 2' INT
trap 'on_signal 15' TERM
trap 'on_signal 1' HUP

if [ ${#command[@]} -eq 0 ]; then
  [ -z "$dialog_user" ] || prepare_dialog_user
  check_display
  if [ -z "$korvel" ]; then
    build_korvel
  fi
  if [ ! -x "$korvel" ]; then
    echo "$0: $korvel is not an executable Korvel" >&2
    exit 1
  fi
  find_x_cookie
  [ -z "$dialog_user" ] || hand_x_cookie_over
  command=("${as_dialog_user[@]}" "$korvel")
fi

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  runtime_dir=$(mktemp -d /tmp/korvel-sandbox-runtime.XXXXXX)
  export XDG_RUNTIME_DIR=$runtime_dir
fi

remove_orphaned_sandboxes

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
