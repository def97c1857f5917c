#!/usr/bin/env bash
# Runs the log font's GUI tests with a private font configuration that holds just the faces of
# one case, so that the suite checks the log's lines on each face that "Courier" resolves to on
# Debian, whatever fonts this machine happens to have:
#
#   log-font-faces.sh GUI_TESTS dejavu   only fonts-dejavu-core: DejaVu Sans Mono
#   log-font-faces.sh GUI_TESTS urw      fonts-dejavu-core and fonts-urw-base35 (which ImageMagick,
#                                        Ghostscript and CUPS pull in): Nimbus Mono PS
#
# A case whose fonts are not installed is skipped (status 77). The configuration reads the
# system's rules (/etc/fonts/conf.d, where fonts-urw-base35 puts its aliases) but only the
# case's font folders, and keeps its cache in a folder of its own.
set -uo pipefail

gui_tests=${1:?usage: log-font-faces.sh GUI_TESTS dejavu|urw}
case_name=${2:?usage: log-font-faces.sh GUI_TESTS dejavu|urw}

dejavu=/usr/share/fonts/truetype/dejavu
urw_folders=(/usr/share/fonts/opentype/urw-base35 /usr/share/fonts/type1/urw-base35)
urw_rules=/etc/fonts/conf.d/61-urw-nimbus-mono-ps.conf

case "$case_name" in
  dejavu)
    folders=("$dejavu")
    face="DejaVu Sans Mono"
    ;;
  urw)
    folders=("$dejavu" "${urw_folders[@]}")
    face="Nimbus Mono PS"
    if [ ! -e "$urw_rules" ] || ! compgen -G "${urw_folders[0]}/NimbusMonoPS-*" >/dev/null; then
      echo "fonts-urw-base35 is not installed: nothing to check (scripts/install-deps.sh" \
           "installs it for the tests)"
      exit 77
    fi
    ;;
  *)
    echo "log-font-faces.sh: no case '$case_name'" >&2
    exit 2
    ;;
esac
if ! compgen -G "$dejavu/DejaVuSansMono*" >/dev/null; then
  echo "fonts-dejavu-core is not installed: nothing to check"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  echo '<?xml version="1.0"?>'
  echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
  echo '<fontconfig>'
  for folder in "${folders[@]}"; do
    echo "  <dir>$folder</dir>"
  done
  echo "  <cachedir>$work/cache</cachedir>"
  echo '  <include ignore_missing="yes">/etc/fonts/conf.d</include>'
  echo '</fontconfig>'
} >"$work/fonts.conf"

# A home of its own: the user's font folders and rules stay out.
mkdir -m 700 "$work/home" "$work/runtime"
exec env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local" \
  XDG_RUNTIME_DIR="$work/runtime" FONTCONFIG_FILE="$work/fonts.conf" QT_QPA_PLATFORM=offscreen \
  KORVEL_TEST_COURIER_FACE="$face" \
  "$gui_tests" --gtest_filter='DialogViewCalls.LogFont*'
