#!/usr/bin/env bash
# Checks what the korvel binary does without a display: one sentence on how to go on, instead of
# the toolkit's error, and a non-zero status, also when an argument asks for a platform that needs
# no display (arguments are ignored). Korvel runs in a network namespace of its own (only lo).
#
#   no-display-test.sh KORVEL
set -uo pipefail

korvel=${1:?usage: no-display-test.sh KORVEL}
. "$(dirname "$0")/report.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

without_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
                 "XDG_RUNTIME_DIR=$work")

# No display at all: the sentence alone, on standard error, and status 1.
timeout 30 "${without_display[@]}" unshare --net -- "$korvel" >"$work/out" 2>"$work/err"
status=$?
sentence="Korvel is a desktop program and there is no display here: run it in a desktop session,\
 over ssh -X, or under a virtual X server (xvfb-run -a $korvel)."
if [ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "$sentence" ] && [ ! -s "$work/out" ]; then
  pass "without a display it says so in one sentence and ends with status 1"
else
  fail "without a display it says so in one sentence and ends with status 1" "status $status" \
    "stderr: $(cat "$work/err")" "stdout: $(cat "$work/out")"
fi

# The same with X11 forced: still the sentence, not the toolkit's failure to connect.
timeout 30 "${without_display[@]}" QT_QPA_PLATFORM=xcb unshare --net -- "$korvel" \
  >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "$sentence" ]; then
  pass "with X11 forced and no display it says the same"
else
  fail "with X11 forced and no display it says the same" "status $status" \
    "stderr: $(cat "$work/err")"
fi

# An argument cannot choose the platform: Korvel hands the toolkit none, so "-platform
# offscreen" leaves it without a display all the same.
timeout 30 "${without_display[@]}" unshare --net -- "$korvel" -platform offscreen \
  >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "$sentence" ]; then
  pass "-platform offscreen as an argument changes nothing"
else
  fail "-platform offscreen as an argument changes nothing" "status $status" \
    "stderr: $(cat "$work/err")"
fi

finish
