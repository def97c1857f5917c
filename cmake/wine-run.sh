#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine with its exit code, quietly. WINEPREFIX decides
# which Wine instance it joins; without one it uses a prefix under the program's build tree.
set -euo pipefail
wine=$(command -v wine64 || command -v wine || true)
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then
  wine=/usr/lib/wine/wine64
fi
if [ -z "$wine" ]; then
  echo "wine-run.sh: Wine is not installed (apt-get install wine64)" >&2
  exit 127
fi
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko download prompts when a prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec "$wine" "$@"
