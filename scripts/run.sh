#!/usr/bin/env bash
# Installs what is missing, builds Korvel and starts it, as you, on this machine's own routing
# table. Listing needs no right. The first route change starts Korvel's route helper through
# pkexec, and a polkit authentication agent asks for an administrator's password; the helper alone
# runs as root. --as-root starts the whole dialog through sudo instead (where no agent runs: a bare
# window manager, ssh -X); the dialog then starts the same helper itself, without pkexec.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root=false
if [ "${1:-}" = "--as-root" ]; then
  as_root=true
fi

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF >/dev/null
# Everything that `cmake --install build` installs, not only the program.
cmake --build build -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Korvel is a desktop program and there is no display here: run it in a desktop session," \
       "over ssh -X, or under a virtual X server (xvfb-run -a build/src/programs/linux/korvel)." >&2
  exit 1
fi

if $as_root && [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=DISPLAY,XAUTHORITY,WAYLAND_DISPLAY,XDG_RUNTIME_DIR \
    build/src/programs/linux/korvel
fi
exec build/src/programs/linux/korvel
