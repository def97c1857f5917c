#!/usr/bin/env bash
# Follows the README's install steps as a newcomer does, from a fresh copy of the checkout (the
# files a clone holds) in a folder only its owner can enter: `cmake --install build` after
# building the program alone must refuse before it copies anything; after scripts/run.sh (here
# without a display, so it builds and then says that it cannot show the dialog) it must install
# everything, every polkit action the project ships where polkitd reads it, and the README's
# uninstall command must remove it all again, the polkit actions included. Installs go into a
# throwaway root (DESTDIR) under the default prefix.
#
#   install-steps-test.sh
set -uo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/report.sh"

if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "install-steps-test.sh copies the checkout as a clone would hold it: not a git checkout" \
       "here, nothing to check."
  exit 77
fi

work=$(mktemp -d)  # mode 0700, as CI's folder for its clone
trap 'rm -rf "$work"' EXIT
repo=$work/korvel
mkdir "$repo"
# The files a clone of this checkout would hold, as they are now.
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
  (cd "$source_dir" && xargs -0 tar -cf - --no-recursion) | tar -xf - -C "$repo"

# The copy is built from scratch; where ccache is installed, it remembers the objects of earlier
# runs, whose copies lay in other folders.
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$repo CCACHE_NOHASHDIR=1
fi
without_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

# install_into STAGE: `cmake --install build` of the copy into that throwaway root.
install_into() {
  (cd "$repo" && DESTDIR=$1 cmake --install build) >"$work/install.log" 2>&1
}

# The program alone, as scripts/run.sh once built it: the install must refuse and copy nothing.
(cd "$repo" && cmake -S . -B build -G Ninja -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF &&
  cmake --build build -j "$(nproc)" --target korvel) >"$work/build.log" 2>&1 ||
  { fail "the program builds" "$(tail -n 30 "$work/build.log")"; finish; }
if install_into "$work/half"; then
  fail "after building the program alone, the install refuses" "it installed"
elif ! grep -q "not complete.*cmake --build" <(tr -s '\n ' '  ' <"$work/install.log") ||
  [ -n "$(find "$work/half" -mindepth 1 -not -type d 2>/dev/null)" ]; then
  fail "after building the program alone, the install refuses" "$(cat "$work/install.log")" \
    "copied: $(find "$work/half" -not -type d 2>/dev/null)"
else
  pass "after building the program alone, the install refuses, says what to build and copies nothing"
fi

# scripts/run.sh, as the README says; without a display it builds and then ends with status 1.
(cd "$repo" && "${without_display[@]}" scripts/run.sh) >"$work/run.log" 2>&1
status=$?
if [ "$status" -ne 1 ] || ! grep -q "there is no display here" "$work/run.log"; then
  fail "scripts/run.sh builds, and without a display says so" "status $status" \
    "$(tail -n 30 "$work/run.log")"
  finish
fi
pass "scripts/run.sh builds, and without a display says so"

stage=$work/stage
if ! install_into "$stage"; then
  fail "after scripts/run.sh, cmake --install build installs" "$(cat "$work/install.log")"
  finish
fi
installed=$(cd "$stage" && find . -not -type d | sed 's/^\.//' | sort)
expected=$(printf '%s\n' /usr/local/bin/korvel /usr/local/libexec/korvel/korvel-route-helper \
  /usr/local/share/applications/korvel.desktop /usr/local/share/man/man1/korvel.1.gz \
  /usr/local/share/icons/hicolor/scalable/apps/korvel.svg | sort)
missing=$(comm -23 <(echo "$expected") <(echo "$installed"))
description="after scripts/run.sh, cmake --install build installs the program, route helper, menu"
description+=" entry, icon and manual page"
if [ -z "$missing" ]; then
  pass "$description"
else
  fail "$description" "missing: $missing" "installed: $installed"
fi

# Every action the project ships, in the one folder polkitd reads, naming installed programs;
# none under the prefix, where polkitd would never see it.
problems=()
for source in "$repo"/packaging/linux/*.policy.in; do
  name=$(basename "$source" .in)
  action=$stage/usr/share/polkit-1/actions/$name
  if [ ! -f "$action" ]; then
    problems+=("$name is not in /usr/share/polkit-1/actions")
    continue
  fi
  xmllint --noout "$action" 2>>"$work/xml.log" || problems+=("$name: $(cat "$work/xml.log")")
  paths='//annotate[@key="org.freedesktop.policykit.exec.path"]'
  count=$(xmllint --xpath "count($paths)" "$action" 2>/dev/null || echo 0)
  for ((i = 1; i <= count; i++)); do
    program=$(xmllint --xpath "string(($paths)[$i])" "$action")
    [ -x "$stage$program" ] || problems+=("$name names $program, which was not installed")
  done
done
elsewhere=$(grep -v '^/usr/share/polkit-1/actions/' <<<"$installed" | grep polkit)
[ -z "$elsewhere" ] || problems+=("polkit files elsewhere: $elsewhere")
if [ ${#problems[@]} -eq 0 ]; then
  pass "every polkit action goes to /usr/share/polkit-1/actions and names an installed program"
else
  fail "every polkit action goes to /usr/share/polkit-1/actions and names an installed program" \
    "${problems[@]}"
fi

# The way back, as the README gives it: nothing of the install is left, and the folders that are
# Korvel's own are gone.
if ! (cd "$repo" && DESTDIR=$stage cmake -P build/uninstall.cmake) >"$work/uninstall.log" 2>&1
then
  fail "cmake -P build/uninstall.cmake removes what the install put in place" \
    "$(cat "$work/uninstall.log")"
else
  left=$(cd "$stage" && find . -mindepth 1 \( -not -type d -o -name korvel \) | sed 's/^\.//')
  if [ -z "$left" ]; then
    pass "cmake -P build/uninstall.cmake removes what the install put in place, polkit actions too"
  else
    fail "cmake -P build/uninstall.cmake removes what the install put in place" "left: $left"
  fi
fi

finish
