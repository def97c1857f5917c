#!/usr/bin/env bash
# Builds the Debian package from a build directory (under umask 002, as a user whose group may
# write their files builds it) and checks it as dpkg sees it: its control fields, its folders
# 0755, its copyright file (machine-readable, with the licence), lintian's verdict (no error),
# that its dependencies are met by this system's packages, what it installs, that the
# installed program starts (offscreen, in a private network namespace) and ends normally on
# SIGTERM, and that removing and purging it leave nothing behind.
#
# The package is installed into a throwaway root (dpkg --root) whose package database holds just
# the packages it depends on, copied from this system's: dpkg checks the dependencies for real,
# and the system's own package database and files are never touched.
#
#   deb-install-test.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: deb-install-test.sh BUILD_DIR}
build=$(cd "$build" && pwd)
. "$(dirname "$0")/report.sh"
work=$(mktemp -d)
korvel_pid=""
# shellcheck disable=SC2317  # run by the trap below
cleanup() {
  [ -z "$korvel_pid" ] || kill -KILL "$korvel_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if [ "$(id -u)" -ne 0 ]; then
  echo "deb-install-test.sh installs into a throwaway root as root: run it as root." >&2
  exit 1
fi

host_status_before=$(md5sum /var/lib/dpkg/status)

# The package.
if ! (umask 002 && cpack --config "$build/CPackConfig.cmake" -B "$work/package") \
  >"$work/cpack.log" 2>&1; then
  fail "cpack builds the package" "$(cat "$work/cpack.log")"
  finish
fi
deb=$(find "$work/package" -maxdepth 1 -name 'korvel_*.deb' | head -n 1)
if [ -z "$deb" ]; then
  fail "cpack builds the package" "no korvel_*.deb in $(ls "$work/package")"
  finish
fi
pass "cpack builds $(basename "$deb")"
warnings=$(grep -i 'warning' "$work/cpack.log")
if [ -z "$warnings" ]; then
  pass "cpack prints no warning"
else
  fail "cpack prints no warning" "$warnings"
fi

# Every folder in the package is 0755 and root's: the route helper's folder above all, which
# pkexec trusts because no one but root can change it.
others=$(dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')
if [ -z "$others" ]; then
  pass "every folder in the package is root's, mode 0755"
else
  fail "every folder in the package is root's, mode 0755" "$others"
fi

# The copyright file, in Debian's machine-readable format, with the licence of LICENSE.
copyright=$work/copyright
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/korvel/copyright >"$copyright" 2>/dev/null
problems=()
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  problems+=("no DEP-5 Format line")
grep -qx 'License: Expat' "$copyright" || problems+=("no 'License: Expat' paragraph")
license_body=$(sed -n '/^Permission is hereby granted/,$p' "$(dirname "$0")/../../LICENSE" |
  sed 's/^$/./; s/^/ /')
grep -qF -- "$license_body" "$copyright" || problems+=("the licence text differs from LICENSE")
if [ ${#problems[@]} -eq 0 ]; then
  pass "the package carries /usr/share/doc/korvel/copyright with the licence"
else
  fail "the package carries /usr/share/doc/korvel/copyright with the licence" "${problems[@]}" \
    "$(cat "$copyright")"
fi

# lintian, Debian's package checker: no error. What it still says is information only (hardening
# flags, a .comment section).
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
  status=$?
  if [ "$status" -eq 0 ] && ! grep -q '^E: ' "$work/lintian.log"; then
    pass "lintian reports no error"
  else
    fail "lintian reports no error" "status $status" "$(cat "$work/lintian.log")"
  fi
else
  skip "lintian reports no error" "lintian is not installed (scripts/install-deps.sh --test installs it)"
fi

field() { dpkg-deb --field "$deb" "$1"; }
problems=()
[ "$(field Package)" = korvel ] || problems+=("Package: $(field Package)")
[ "$(field Section)" = net ] || problems+=("Section: $(field Section)")
[ -n "$(field Maintainer)" ] || problems+=("no Maintainer")
[ -n "$(field Description)" ] || problems+=("no Description")
# Dependencies come from dpkg-shlibdeps: the libraries the program really links.
for library in libc6 libstdc\\+\\+6 libmnl0 libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -Eq "(^|, )$library( |,|$)" <<<"$(field Depends)" || problems+=("Depends lacks $library")
done
# pkexec starts the route helper; Qt's Wayland plugin shows the dialog in a Wayland session.
for package in pkexec qt6-wayland; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$(field Depends)" || problems+=("Depends lacks $package")
done
if [ ${#problems[@]} -eq 0 ]; then
  pass "control fields"
else
  fail "control fields" "${problems[@]}" "$(dpkg-deb --info "$deb")"
fi

# The throwaway root, with this system's records of the packages that the package depends on.
root=$work/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status" "$admin/available"
missing=()
for dependency in $(field Depends | sed 's/[,|]/\n/g' | sed 's/(.*)//; s/[[:space:]]//g' | sort -u); do
  if stanza=$(dpkg-query --status "$dependency" 2>/dev/null); then
    printf '%s\n\n' "$stanza" >>"$admin/status"
    touch "$admin/info/$(dpkg-query -W -f='${binary:Package}' "$dependency").list"
  else
    missing+=("$dependency")
  fi
done
dpkg_root=(dpkg --root="$root" --log="$work/dpkg.log")

if [ ${#missing[@]} -gt 0 ]; then
  fail "dependencies are installed on this system" "not installed: ${missing[*]}"
fi
if ! "${dpkg_root[@]}" --install "$deb" >"$work/install.log" 2>&1; then
  fail "dpkg installs the package, dependencies checked" "$(cat "$work/install.log")"
  finish
fi
if [ "$("${dpkg_root[@]}" --status korvel | sed -n 's/^Status: //p')" = "install ok installed" ]; then
  pass "dpkg installs the package, dependencies checked"
else
  fail "dpkg installs the package, dependencies checked" "$("${dpkg_root[@]}" --status korvel)"
fi

# What it installs.
expected_files="/usr/bin/korvel
/usr/libexec/korvel/korvel-route-helper
/usr/share/applications/korvel.desktop
/usr/share/icons/hicolor/128x128/apps/korvel.png
/usr/share/icons/hicolor/16x16/apps/korvel.png
/usr/share/icons/hicolor/24x24/apps/korvel.png
/usr/share/icons/hicolor/256x256/apps/korvel.png
/usr/share/icons/hicolor/32x32/apps/korvel.png
/usr/share/icons/hicolor/48x48/apps/korvel.png
/usr/share/icons/hicolor/64x64/apps/korvel.png
/usr/share/icons/hicolor/scalable/apps/korvel.svg
/usr/share/man/man1/korvel.1.gz
/usr/share/doc/korvel/copyright
/usr/share/doc/korvel/changelog.gz"
# Every polkit action the project ships, where polkitd reads them.
for action in "$(dirname "$0")"/../../packaging/linux/*.policy.in; do
  expected_files+=$'\n'/usr/share/polkit-1/actions/$(basename "$action" .in)
done
expected_files=$(sort <<<"$expected_files")
installed_files=$("${dpkg_root[@]}" --listfiles korvel | while read -r path; do
  [ -d "$root$path" ] || echo "$path"
done | sort)
if [ "$installed_files" = "$expected_files" ]; then
  pass "installs the program, route helper, desktop entry, icons, manual page and polkit action"
else
  fail "installs the program, route helper, desktop entry, icons, manual page and polkit action" \
    "$(diff <(echo "$expected_files") <(echo "$installed_files"))"
fi

# The polkit action lets exactly the installed route helper run as root after admin
# authentication, kept for a while only in the active local session; the dialog itself never runs as root, so nothing of a display
# is passed through.
policy=$root/usr/share/polkit-1/actions/org.korvel.route-helper.policy
problems=()
for line in '<action id="org.korvel.route-helper">' \
  '<allow_any>auth_admin</allow_any>' \
  '<allow_inactive>auth_admin</allow_inactive>' \
  '<allow_active>auth_admin_keep</allow_active>' \
  '<annotate key="org.freedesktop.policykit.exec.path">/usr/libexec/korvel/korvel-route-helper</annotate>'; do
  grep -qF -- "$line" "$policy" || problems+=("missing: $line")
done
grep -q allow_gui "$policy" && problems+=("the helper has no display to be allowed")
if [ ${#problems[@]} -eq 0 ]; then
  pass "polkit action: the installed helper's path, admin authentication kept only when active"
else
  fail "polkit action: the installed helper's path, admin authentication kept only when active" \
    "${problems[@]}"
fi
if command -v xmllint >/dev/null; then
  if xmllint --noout "$policy" 2>"$work/xmllint.log"; then
    pass "polkit action is well-formed XML"
  else
    fail "polkit action is well-formed XML" "$(cat "$work/xmllint.log")"
  fi
else
  skip "polkit action is well-formed XML" "xmllint is not installed"
fi

# The menu entry starts the program itself, as the user.
desktop=$root/usr/share/applications/korvel.desktop
problems=()
for line in '[Desktop Entry]' 'Type=Application' 'Name=Korvel' 'Categories=System;' \
  'Exec=/usr/bin/korvel' 'TryExec=/usr/bin/korvel' 'Icon=korvel' 'Terminal=false'; do
  grep -qxF -- "$line" "$desktop" || problems+=("desktop entry lacks: $line")
done
grep -q pkexec "$desktop" && problems+=("the menu entry goes through pkexec")
if [ ${#problems[@]} -eq 0 ]; then
  pass "desktop entry starts the installed program as the user"
else
  fail "desktop entry starts the installed program as the user" "${problems[@]}"
fi

# The one part that runs as root is small and links no toolkit.
helper=$root/usr/libexec/korvel/korvel-route-helper
needed=$(readelf --dynamic "$helper" 2>&1 | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
if [ -x "$helper" ] && [ -n "$needed" ] && ! grep -Eqi 'qt|gui|x11|xcb|wayland' <<<"$needed"; then
  pass "the route helper links no toolkit ($(stat -c %s "$helper") bytes: $needed)"
else
  fail "the route helper links no toolkit" "$needed"
fi

if command -v desktop-file-validate >/dev/null; then
  if desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 && [ ! -s "$work/desktop.log" ]
  then
    pass "desktop entry passes desktop-file-validate"
  else
    fail "desktop entry passes desktop-file-validate" "$(cat "$work/desktop.log")"
  fi
else
  skip "desktop entry passes desktop-file-validate" "desktop-file-utils is not installed"
fi

# Each PNG's own size (its header's width and height) is the size its folder says.
problems=()
for png in "$root"/usr/share/icons/hicolor/*x*/apps/korvel.png; do
  folder=$(basename "$(dirname "$(dirname "$png")")")
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "${width}x${height}" = "$folder" ] || problems+=("$folder holds a ${width}x${height} image")
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/korvel.svg" ||
  problems+=("the scalable icon is no SVG")
if [ ${#problems[@]} -eq 0 ]; then
  pass "icon sizes match their folders"
else
  fail "icon sizes match their folders" "${problems[@]}"
fi

manual=$root/usr/share/man/man1/korvel.1.gz
if ! zcat "$manual" | head -n 1 | grep -q '^\.TH KORVEL 1 .*Korvel [0-9]'; then
  fail "manual page" "$(zcat "$manual" | head -n 3)"
elif command -v groff >/dev/null; then
  if warnings=$(zcat "$manual" | groff -man -ww -z 2>&1) && [ -z "$warnings" ]; then
    pass "manual page: section 1, with the version, formats without warnings"
  else
    fail "manual page: section 1, with the version, formats without warnings" "$warnings"
  fi
else
  pass "manual page: section 1, with the version"
  skip "manual page formats without warnings" "groff is not installed"
fi

# Stripping keeps the version record that the caption and About box read.
if readelf --notes "$root/usr/bin/korvel" 2>/dev/null | grep -q '\.note\.korvel\.version'; then
  pass "the installed program keeps its version record"
else
  fail "the installed program keeps its version record" \
    "$(readelf --notes "$root/usr/bin/korvel" 2>&1 | head -n 20)"
fi

# The installed program starts and ends normally on SIGTERM, as after Escape. It runs offscreen
# in a network namespace of its own (only lo), so it sees none of this machine's routes.
sigterm_caught() {
  local mask
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (((0x$mask >> 14) & 1))
}
mkdir -m 700 "$work/runtime"
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime \
  unshare --net -- "$root/usr/bin/korvel" >"$work/korvel.log" 2>&1 &
korvel_pid=$!
ready=false
for _ in $(seq 200); do
  if sigterm_caught "$korvel_pid"; then
    ready=true
    break
  fi
  kill -0 "$korvel_pid" 2>/dev/null || break
  sleep 0.05
done
if ! $ready; then
  kill -KILL "$korvel_pid" 2>/dev/null
  wait "$korvel_pid"
  korvel_pid=""
  fail "the installed program starts offscreen and ends normally on SIGTERM" \
    "it never got ready:" "$(cat "$work/korvel.log")"
else
  # Past start-up, the dialog is up; still running a moment later means it did not fail early.
  sleep 0.5
  kill -TERM "$korvel_pid"
  status=timeout
  for _ in $(seq 100); do
    if ! kill -0 "$korvel_pid" 2>/dev/null; then
      wait "$korvel_pid"
      status=$?
      break
    fi
    sleep 0.1
  done
  if [ "$status" = timeout ]; then
    kill -KILL "$korvel_pid"
    wait "$korvel_pid"
  fi
  korvel_pid=""
  if [ "$status" = 0 ]; then
    pass "the installed program starts offscreen and ends normally on SIGTERM"
  else
    fail "the installed program starts offscreen and ends normally on SIGTERM" \
      "exit status: $status" "$(cat "$work/korvel.log")"
  fi
fi

# Removing and purging leave no file of the package.
if "${dpkg_root[@]}" --remove korvel >"$work/remove.log" 2>&1 &&
  "${dpkg_root[@]}" --purge korvel >>"$work/remove.log" 2>&1; then
  left=$(find "$root" -mindepth 1 -path "$root/var/lib/dpkg" -prune -o \
    -not -path "$root/var" -not -path "$root/var/lib" -print)
  state=$(dpkg-query --admindir="$admin" -W -f='${db:Status-Abbrev}' korvel 2>/dev/null)
  if [ -z "$left" ] && { [ -z "$state" ] || [ "$state" = "un " ]; }; then
    pass "dpkg removes and purges it, leaving nothing"
  else
    fail "dpkg removes and purges it, leaving nothing" "left: $left" "state: '$state'"
  fi
else
  fail "dpkg removes and purges it, leaving nothing" "$(cat "$work/remove.log")"
fi

if [ "$(md5sum /var/lib/dpkg/status)" = "$host_status_before" ]; then
  pass "this system's package database is untouched"
else
  fail "this system's package database is untouched"
fi

finish
