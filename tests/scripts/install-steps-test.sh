#!/usr/bin/env bash
# Follows the README's install steps over the build the suite already made, rebuilding nothing:
# `cmake --install` from a build tree configured as scripts/run.sh configures it, before anything
# is built, must refuse before it copies anything and say what to build; what scripts/run.sh's
# `cmake --build build` builds there must be every file the install copies; and the install of a
# complete build (BUILD_DIR, the suite's own) must install everything, every polkit action the
# project ships where polkitd reads it; and the README's uninstall command must remove it all
# again. Installs go into throwaway roots (DESTDIR) under the default prefix.
#
#   install-steps-test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail

source_dir=${1:?usage: install-steps-test.sh SOURCE_DIR BUILD_DIR}
build=${2:?usage: install-steps-test.sh SOURCE_DIR BUILD_DIR}
. "$(dirname "$0")/report.sh"

work=$(mktemp -d)  # mode 0700, as CI's folder for its clone
trap 'rm -rf "$work"' EXIT
fresh=$work/build

# install_into STAGE DIR: `cmake --install DIR` into that throwaway root.
install_into() {
  DESTDIR=$1 cmake --install "$2" >"$work/install.log" 2>&1
}

# A build tree configured with scripts/run.sh's own options, nothing built in it yet.
read -ra run_options <<<"$(grep -oE '^cmake -S \. -B build [^>]*' "$source_dir/scripts/run.sh" |
  sed 's/^cmake -S \. -B build //')"
if ! cmake -S "$source_dir" -B "$fresh" "${run_options[@]}" >"$work/configure.log" 2>&1; then
  fail "the source configures as scripts/run.sh configures it" "$(tail -n 30 "$work/configure.log")"
  finish
fi
if install_into "$work/half" "$fresh"; then
  fail "before the build is complete, the install refuses" "it installed"
elif ! grep -q "not complete.*cmake --build" <(tr -s '\n ' '  ' <"$work/install.log") ||
  [ -n "$(find "$work/half" -mindepth 1 -not -type d 2>/dev/null)" ]; then
  fail "before the build is complete, the install refuses" "$(cat "$work/install.log")" \
    "copied: $(find "$work/half" -not -type d 2>/dev/null)"
else
  pass "before the build is complete, the install refuses, says what to build and copies nothing"
fi

# Every file of the build tree that the install copies (as its install scripts list them) is
# one that scripts/run.sh's `cmake --build build` makes (a file of the target "all"'s graph), or
# one its configure step already wrote (nothing has been built in this tree).
copied=$(find "$fresh" -name cmake_install.cmake -exec grep -hE '^ *file\(INSTALL .* FILES ' {} + |
  sed 's/.* FILES //' | grep -oE '"[^"]+"' | tr -d '"' | grep "^$fresh/" | sed "s|^$fresh/||" |
  sort -u)
built=$(cd "$fresh" && ninja -t graph all | grep -oE 'label="[^"]+"' | sed 's/^label="//; s/"$//' |
  sort -u)
unbuilt=$(comm -23 <(echo "$copied") <(echo "$built") |
  while read -r file; do [ -e "$fresh/$file" ] || echo "$file"; done)
if [ -z "$copied" ]; then
  fail "scripts/run.sh's build makes every file the install copies" "no copied files found"
elif [ -n "$unbuilt" ]; then
  fail "scripts/run.sh's build makes every file the install copies" "not built: $unbuilt"
else
  pass "scripts/run.sh's build makes every file the install copies ($(echo "$copied" | wc -l))"
fi

stage=$work/stage
if ! install_into "$stage" "$build"; then
  fail "a complete build installs" "$(cat "$work/install.log")"
  finish
fi
installed=$(cd "$stage" && find . -not -type d | sed 's/^\.//' | sort)
expected=$(printf '%s\n' /usr/local/bin/korvel /usr/local/libexec/korvel/korvel-route-helper \
  /usr/local/share/applications/korvel.desktop /usr/local/share/man/man1/korvel.1.gz \
  /usr/local/share/icons/hicolor/scalable/apps/korvel.svg | sort)
missing=$(comm -23 <(echo "$expected") <(echo "$installed"))
description="a complete build installs the program, route helper, menu entry, icon and manual"
description+=" page"
if [ -z "$missing" ]; then
  pass "$description"
else
  fail "$description" "missing: $missing" "installed: $installed"
fi

# Every action the project ships, in the one folder polkitd reads, naming installed programs;
# none under the prefix, where polkitd would never see it.
problems=()
for source in "$source_dir"/packaging/linux/*.policy.in; do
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
if ! DESTDIR=$stage cmake -P "$build/uninstall.cmake" >"$work/uninstall.log" 2>&1; then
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
