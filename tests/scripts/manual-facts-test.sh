#!/usr/bin/env bash
# Checks that the manual page (packaging/linux/korvel.1.in) states the facts it shares with the
# code, each read from the one place that defines it, whatever the page's wording: the signals on
# which Korvel ends as on Escape (the Qt view's handler), the programs that delete the route
# handler's routes after any other end (the route helper's target),
# where the helper is installed, the handler's metric, and the polkit actions the project ships.
#
#   manual-facts-test.sh
set -uo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/report.sh"

# The manual page's running text: comments, macro names and font escapes dropped, "\-" read as
# "-".
manual=$(sed -e '/^\.\\"/d' -e 's/^\.[A-Z][A-Z]* *//' -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' \
  "$repo/packaging/linux/korvel.1.in" | tr '\n' ' ' | tr -s ' ')

# check DESCRIPTION EXPECTED ACTUAL: one fact, as its source has it and as the page states it.
check() {
  if [ -z "$2" ]; then
    fail "$1" "its source no longer states it where this test reads it"
  elif [ "$2" = "$3" ]; then
    pass "$1 ($2)"
  else
    fail "$1" "source: $2" "manual: ${3:-(none)}"
  fi
}

words() { sort -u | tr '\n' ' ' | sed 's/ $//'; }

# The signals the program catches to end as on Escape; SIGKILL, which no program can catch, is
# the one other signal the page names, for the other ways to end.
caught=$(grep -E 'kSignals\[\] *=' "$repo/src/ui/qt/TerminationSignals.cpp" |
  grep -oE 'SIG[A-Z0-9]+' | words)
named=$(grep -oE 'SIG[A-Z0-9]+' <<<"$manual" | grep -vx SIGKILL | words)
check "the page names the signals on which Korvel deletes its routes itself" "$caught" "$named"
if grep -q 'SIGKILL' <<<"$manual"; then
  pass "the page names SIGKILL among the ends that leave the routes to another process"
else
  fail "the page names SIGKILL among the ends that leave the routes to another process"
fi

# The process that deletes the routes when Korvel cannot, as a user and as root alike: the route
# helper (its executable's target name).
helper=$(grep -oE 'add_executable\(korvel-route-helper[ )]' "$repo/src/programs/linux/CMakeLists.txt" |
  grep -oE 'korvel-route-helper')
check "the page names the process that deletes the routes after SIGKILL or a crash" \
  "$helper" "$(grep -oE -- "${helper:-none}" <<<"$manual" | head -n 1)"

# Where the helper is installed, under the prefix.
folder=$(grep -oE 'TARGETS korvel-route-helper RUNTIME DESTINATION \$\{CMAKE_INSTALL_LIBEXECDIR\}/[a-z]+' \
  "$repo/cmake/Install.cmake" | sed 's|.*}/|libexec/|')
check "the page says where the route helper is installed" "$folder" \
  "$(grep -oE 'libexec/[a-z]+' <<<"$manual" | head -n 1)"

# The metric of the route handler's routes.
metric=$(grep -oE 'kHandlerRouteMetric = [0-9]+' "$repo/src/handler/RouteHandlerTable.h" |
  grep -oE '[0-9]+$')
check "the page gives the route handler's metric" "$metric" \
  "$(grep -oE 'with metric [0-9]+' <<<"$manual" | grep -oE '[0-9]+$' | words)"

# The polkit actions: exactly those the project ships.
shipped=$(cat "$repo"/packaging/linux/*.policy.in | grep -oE '<action id="[^"]+"' |
  sed 's/<action id="//; s/"$//' | words)
check "the page names exactly the polkit actions the project ships" "$shipped" \
  "$(grep -oE 'org\.korvel(\.[a-z0-9-]+)+' <<<"$manual" | words)"

finish
