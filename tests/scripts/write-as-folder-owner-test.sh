#!/usr/bin/env bash
# Checks scripts/write-as-folder-owner.sh, which the screenshot script uses to save as root into
# a folder that others may write to: the file belongs to the folder's owner, holds the data, and a
# link planted at the output's name is replaced, never followed.
#
#   write-as-folder-owner-test.sh
set -uo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
write=$repo/scripts/write-as-folder-owner.sh
. "$(dirname "$0")/report.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$(id -u)" -ne 0 ]; then
  echo "write-as-folder-owner-test.sh writes as other users: run it as root." >&2
  exit 1
fi
# The folders below belong to another user, who must be able to reach them.
chmod 755 "$work"
echo "root's own" >"$work/precious"
printf 'picture\n' >"$work/data"

# check DESCRIPTION OWNER: a folder of that owner (uid:gid), with a link to a file of root's
# planted at the output's name.
check() {
  local description=$1 owner=$2 folder problems=()
  folder=$work/folder-${owner%%:*}
  mkdir "$folder"
  chown "$owner" "$folder"
  ln -s "$work/precious" "$folder/screenshot.png"
  if ! "$write" "$folder/screenshot.png" <"$work/data" 2>"$work/err"; then
    problems+=("it failed: $(cat "$work/err")")
  fi
  [ "$(cat "$work/precious")" = "root's own" ] || problems+=("the linked file was overwritten")
  if [ -L "$folder/screenshot.png" ] || ! cmp -s "$work/data" "$folder/screenshot.png"; then
    problems+=("the output does not hold the data")
  fi
  [ "$(stat -c %u:%g "$folder/screenshot.png" 2>/dev/null)" = "$owner" ] ||
    problems+=("owned by $(stat -c %u:%g "$folder/screenshot.png" 2>&1)")
  [ "$(ls -A "$folder")" = "screenshot.png" ] || problems+=("left behind: $(ls -A "$folder")")
  if [ ${#problems[@]} -eq 0 ]; then
    pass "$description"
  else
    fail "$description" "${problems[@]}"
  fi
}

check "a folder of another user: written as that user, the planted link replaced" 65534:65534
check "a folder of root's: written as root, the planted link replaced" 0:0

finish
