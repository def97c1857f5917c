#!/usr/bin/env bash
# Installs the build under prefixes holding characters that mean something in the files which
# name the installed program and its route helper (XML markup, desktop-entry quoting, shell
# quotes), and reads each file as its own reader does: the desktop entry's command (parsed by
# GLib, through gio) must start the program, and the polkit action must be well-formed XML that
# names the installed helper, in the folder polkitd reads whatever the prefix. A prefix with a
# line break or a % is refused (GLib's menus cannot start a program whose path holds a %, however
# it is quoted), and so is an install that cannot write that folder; a refused install copies
# nothing. So is a prefix under which another user than root could swap the route helper that
# pkexec runs as root (a folder on the way that is not root's, or that its group or every user
# may write, sticky or not), and the folders an install makes are 0755 whatever the umask. The
# installed program is replaced by a stand-in that only leaves a mark. Each install goes into a
# throwaway root (DESTDIR), and the prefix's part of it is then moved to the prefix itself, as a
# package manager unpacks a package. The prefixes lie in a folder that only root may write (not
# below the sticky /tmp, which the install refuses).
#
#   install-prefix-test.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: install-prefix-test.sh BUILD_DIR}
. "$(dirname "$0")/report.sh"
work=$(mktemp -d /run/korvel-install-test.XXXXXX)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

if [ "$(id -u)" -ne 0 ]; then
  echo "install-prefix-test.sh installs as root would: run it as root." >&2
  exit 1
fi

export KORVEL_TEST_MARK=$work/mark

# The stand-in leaves the mark; the desktop entry must lead to it.
stand_in() {
  printf '#!/bin/sh\necho started >"$KORVEL_TEST_MARK"\n' >"$1"
  chmod 755 "$1"
}

started_within() {
  local tries=$1
  for _ in $(seq "$tries"); do
    [ -s "$KORVEL_TEST_MARK" ] && return 0
    sleep 0.1
  done
  return 1
}

stages=0
new_stage() {
  stages=$((stages + 1))
  stage=$work/stage-$stages
}

check_prefix() {
  local description=$1 prefix=$2 problems=() path policy
  new_stage
  if ! DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    fail "$description" "install failed: $(tail -n 5 "$work/install.log")"
    return
  fi
  mkdir -p "$(dirname "$prefix")"
  cp -a "$stage$prefix" "$prefix"
  stand_in "$prefix/bin/korvel"

  [ -x "$prefix/libexec/korvel/korvel-route-helper" ] || problems+=("no route helper")

  [ ! -e "$prefix/share/polkit-1" ] || problems+=("a polkit folder under the prefix")
  policy=$stage/usr/share/polkit-1/actions/org.korvel.route-helper.policy
  if ! xmllint --noout "$policy" 2>"$work/xml.log"; then
    problems+=("polkit action: $(cat "$work/xml.log")")
  else
    path=$(xmllint --xpath \
      'string(//annotate[@key="org.freedesktop.policykit.exec.path"])' "$policy")
    [ "$path" = "$prefix/libexec/korvel/korvel-route-helper" ] ||
      problems+=("polkit action names $path")
  fi

  rm -f "$KORVEL_TEST_MARK"
  if ! gio launch "$prefix/share/applications/korvel.desktop" >"$work/gio.log" 2>&1 ||
    ! started_within 50; then
    problems+=("the desktop entry did not start the program: $(cat "$work/gio.log")")
  fi

  if [ ${#problems[@]} -eq 0 ]; then
    pass "$description"
  else
    fail "$description" "${problems[@]}"
  fi
}

check_prefix "a plain prefix" "$work/plain"
check_prefix "a prefix with a single quote" "$work/it's"
check_prefix "a prefix with XML markup" "$work/a&b <c>"
check_prefix "a prefix with the desktop entry's quoting" "$work/x\"y \$HOME \`id\` ;"

# check_refused DESCRIPTION PREFIX REASON [COMMAND...]: the install (run through COMMAND) stops
# with a message that gives the reason, and copies nothing.
check_refused() {
  local description=$1 prefix=$2 reason=$3 before copied
  shift 3
  before=$(find "$stage" -not -type d 2>/dev/null)
  if "$@" env DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" \
    >"$work/install.log" 2>&1; then
    fail "$description" "it installed"
    return
  fi
  copied=$(comm -13 <(echo "$before") <(find "$stage" -not -type d 2>/dev/null))
  if ! grep -q "$reason" <(tr -s '\n ' '  ' <"$work/install.log") || [ -n "$copied" ]; then
    fail "$description" "$(cat "$work/install.log")" "copied: $copied"
  else
    pass "$description"
  fi
}

new_stage
check_refused "a prefix with a line break is refused" "$work/new
line" "control character"
new_stage
check_refused "a prefix with a % is refused" "$work/100%" "holds a %"

# Root without the right to override file permissions, as a user who may write the prefix but
# not polkitd's folder.
new_stage
mkdir -p "$stage/usr/share/polkit-1/actions"
chmod 555 "$stage/usr/share/polkit-1/actions"
check_refused "an install that cannot write polkitd's folder is refused" "$work/own" \
  "only folder Debian's polkitd reads" setpriv --bounding-set=-dac_override --
chmod 755 "$stage/usr/share/polkit-1/actions"

# The package's action is there already, naming /usr/libexec/korvel/korvel-route-helper: another
# prefix's install would replace it.
new_stage
mkdir -p "$stage/usr/share/polkit-1/actions"
sed 's|@KORVEL_HELPER_XML@|/usr/libexec/korvel/korvel-route-helper|' \
  "$(dirname "$0")/../../packaging/linux/org.korvel.route-helper.policy.in" \
  >"$stage/usr/share/polkit-1/actions/org.korvel.route-helper.policy"
check_refused "an install beside another Korvel's polkit action is refused" /usr/local \
  "belongs to a Korvel installed elsewhere"
rm "$stage/usr/share/polkit-1/actions/org.korvel.route-helper.policy"

# Folders whose replacement would let another user swap the helper.
new_stage
mkdir -m 755 "$work/nobody's" "$work/group" "$work/every"
chown 65534 "$work/nobody's"
chmod 775 "$work/group"
chmod 777 "$work/every"
check_refused "a prefix that belongs to another user is refused" "$work/nobody's/korvel" \
  "$work/nobody's belongs to nobody, not to root"
check_refused "a prefix below a folder that its group may write is refused" "$work/group/korvel" \
  "$work/group can be written by its group"
check_refused "a prefix below a folder that every user may write is refused" "$work/every" \
  "$work/every can be written by every user"
sticky=$(mktemp -d /tmp/korvel-sticky.XXXXXX)
chmod 1777 "$sticky"
check_refused "a prefix below a sticky folder that every user may write is refused" \
  "$sticky/korvel" "$sticky can be written by every user (mode 1777)"
# The same refusal where the way to the prefix is a link into such a folder.
ln -s "$sticky" "$work/link"
check_refused "a prefix reached through a link into such a folder is refused" "$work/link/korvel" \
  "$work/link can be written by every user (mode 1777)"
rm -rf "$sticky"

# Every folder the install makes is 0755, whatever the umask.
for mask in 002 077; do
  new_stage
  if ! (umask "$mask" && DESTDIR=$stage cmake --install "$build" --prefix "$work/umask-$mask") \
    >"$work/install.log" 2>&1; then
    fail "folders are 0755 under umask $mask" "$(tail -n 5 "$work/install.log")"
    continue
  fi
  others=$(find "$stage" -mindepth 1 -type d ! -perm 0755 -printf '%m %p\n')
  if [ -z "$others" ]; then
    pass "folders are 0755 under umask $mask"
  else
    fail "folders are 0755 under umask $mask" "$others"
  fi
done

finish
