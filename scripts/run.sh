#!/usr/bin/env bash
# Installs what is missing, builds Korvel and starts it on this machine's own routing table.
# Listing needs no privilege; changing routes needs CAP_NET_ADMIN: pass --as-root to start it
# through sudo.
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
       "over ssh -X, or under a virtual X server (xvfb-run -a build/src/ui/qt/korvel)." >&2
  exit 1
fi

if $as_root && [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=DISPLAY,XAUTHORITY,WAYLAND_DISPLAY,XDG_RUNTIME_DIR \
    build/src/ui/qt/korvel
fi
exec build/src/ui/qt/korvel
