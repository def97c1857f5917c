#!/usr/bin/env bash
# Writes standard input to OUTPUT as the owner of OUTPUT's folder (user and group), through a
# fresh file that mktemp makes in that folder and renames over OUTPUT. For scripts that run as
# root and write into a folder that others may write to: whoever else can write there can at
# worst turn the owner's write elsewhere, never root's, and a link planted at OUTPUT is replaced,
# not followed.
#
#   write-as-folder-owner.sh OUTPUT <DATA
set -euo pipefail

output=${1:?usage: write-as-folder-owner.sh OUTPUT <DATA}
folder=$(dirname "$output")

cd /
exec setpriv --reuid="$(stat -c %u "$folder")" --regid="$(stat -c %g "$folder")" --clear-groups \
  -- sh -c '
    temporary=$(mktemp "$1/.write.XXXXXX") || exit 1
    if cat >"$temporary" && chmod 644 "$temporary" && mv -f "$temporary" "$2"; then
      exit 0
    fi
    rm -f "$temporary"
    exit 1' sh "$folder" "$output"
