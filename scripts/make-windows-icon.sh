#!/usr/bin/env bash
# Remakes res/korvel.ico, the Windows program's icon, from the PNG icons beside it (ImageMagick).
# Run it after changing the icons; the .ico is committed so that a build needs no ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/../res"
convert korvel-16.png korvel-24.png korvel-32.png korvel-48.png korvel-64.png korvel-256.png \
  korvel.ico
