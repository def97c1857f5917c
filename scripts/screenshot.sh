#!/usr/bin/env bash
# Remakes docs/screenshot.png: Korvel in the sandbox (sandbox.sh, so the routes shown are the
# sandbox's, not this machine's), on a virtual X server with a plain window manager, after "List"
# of "Route Manipulation" has been pressed. Run it after the dialog changes.
#
#   sudo scripts/screenshot.sh [--korvel PATH] [--output FILE]
#
# It installs what it needs for itself (Xvfb, xdotool, ImageMagick's import, openbox); the
# build and the tests need none of these. The dialog is drawn with the fonts of a plain Debian
# desktop, DejaVu, whatever else is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")

korvel_args=()
output=$repo/docs/screenshot.png
while [ $# -gt 0 ]; do
  case "$1" in
    --korvel)
      [ $# -ge 2 ] || { echo "$0: --korvel needs a path" >&2; exit 2; }
      korvel_args=(--korvel "$2")
      shift 2
      ;;
    --output)
      [ $# -ge 2 ] || { echo "$0: --output needs a file" >&2; exit 2; }
      output=$2
      shift 2
      ;;
    *)
      echo "usage: sudo $0 [--korvel PATH] [--output FILE]" >&2
      exit 2
      ;;
  esac
done

if [ "$(id -u)" -ne 0 ]; then
  echo "The screenshot is taken in the sandbox, which needs root: run it as sudo $0" >&2
  exit 1
fi

install_tools() {
  local packages=(xvfb xdotool imagemagick openbox) missing=() package
  for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'
    then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

free_display_number() {
  local number
  for number in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then
      echo "$number"
      return
    fi
  done
  echo "$0: no free X display number between 90 and 140" >&2
  exit 1
}

xvfb=""
window_manager=""
sandbox=""
private=$(mktemp -d)
# shellcheck disable=SC2317  # run by the trap below
cleanup() {
  # The sandbox ends Korvel as Escape would and removes its namespace; wait for that.
  if [ -n "$sandbox" ]; then
    kill -TERM "$sandbox" 2>/dev/null || true
    wait "$sandbox" 2>/dev/null || true
  fi
  [ -z "$window_manager" ] || kill "$window_manager" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$private"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

install_tools

display=:$(free_display_number)
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
export DISPLAY=$display
# This server has no cookie; a user's cookie file, through sudo, would only be in the way.
export XAUTHORITY=/dev/null
unset WAYLAND_DISPLAY
openbox >/dev/null 2>&1 &
window_manager=$!

# The faces of a plain Debian desktop (fonts-dejavu-core), whatever else this machine has: the
# picture shows the log as most users see it, and stays the same from machine to machine.
cat >"$private/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$private/font-cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
EOF
export FONTCONFIG_FILE=$private/fonts.conf

"$here/sandbox.sh" "${korvel_args[@]}" &
sandbox=$!

# Korvel's window (building Korvel first may take a while).
window=""
while [ -z "$window" ]; do
  if ! kill -0 "$sandbox" 2>/dev/null; then
    echo "$0: the sandbox ended before Korvel showed its window" >&2
    exit 1
  fi
  window=$(xdotool search --onlyvisible --name '^Korvel' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] || sleep 0.5
done
sleep 1

# "List" of "Route Manipulation": its centre is at (518, 121) of the dialog's 570 x 271 units,
# and units scale the same way across the whole client area.
eval "$(xdotool getwindowgeometry --shell "$window")"
list_x=$((518 * WIDTH / 570))
list_y=$((121 * HEIGHT / 271))
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" "$list_x" "$list_y" click 1
# Away from the buttons, so that none is drawn hovered.
xdotool mousemove 0 0
sleep 1

# The picture is taken into a folder of root's own and then written into the output folder as
# that folder's owner: a fixed name such as "$output.tmp.png", written as root, could be a link
# that anyone who may write to the folder planted to any file.
import -window "$window" -frame -strip -define png:exclude-chunks=date,time "png:$private/shot.png"
mkdir -p "$(dirname "$output")"
"$here/write-as-folder-owner.sh" "$output" <"$private/shot.png"
echo "Saved $output"
