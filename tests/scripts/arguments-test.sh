#!/usr/bin/env bash
# Checks that the korvel binary hands the toolkit none of its arguments: Qt's own options (a
# platform plugin from a folder of the caller's, another platform, right-to-left layout) change
# nothing, as Korvel may run as root; and that the application's name (the message boxes' title)
# is the program file's, whatever argv[0] says. A preloaded test library reports what the toolkit
# was given once the dialog shows, and closes it. Korvel runs in a network namespace of its own
# (only lo).
#
#   arguments-test.sh KORVEL REPORTER
set -uo pipefail

korvel=${1:?usage: arguments-test.sh KORVEL REPORTER}
reporter=${2:?usage: arguments-test.sh KORVEL REPORTER}
. "$(dirname "$0")/report.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/plugins"

expected="name=korvel
platform=offscreen
arguments=korvel
direction=ltr"

# check DESCRIPTION ARGV0 [ARGUMENT...]: Korvel started offscreen under that argv[0] with those
# arguments reports exactly what it reports without any, and ends normally.
check() {
  local description=$1 argv0=$2 status report
  shift 2
  rm -f "$work/report"
  timeout 60 env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" LD_PRELOAD="$reporter" \
    KORVEL_REPORT_FILE="$work/report" \
    unshare --net -- bash -c 'exec -a "$0" "$@"' "$argv0" "$korvel" "$@" >"$work/out" 2>&1
  status=$?
  report=$(cat "$work/report" 2>/dev/null)
  if [ "$status" -eq 0 ] && [ "$report" = "$expected" ]; then
    pass "$description"
  else
    fail "$description" "status $status" "report: ${report:-(none)}" "output: $(cat "$work/out")"
  fi
}

check "no arguments" "$korvel"
check "-platformpluginpath DIR -platform NAME loads nothing" "$korvel" \
  -platformpluginpath "$work/plugins" -platform evil
check "--platform with two dashes is ignored too" "$korvel" --platform evil
check "-reverse leaves the layout alone" "$korvel" -reverse
check "argv[0] does not name the application" x
check "nor does an argv[0] with a folder and an extension" /usr/bin/other.exe

finish
