#!/usr/bin/env bash
# Checks that the manual page (packaging/linux/korvel.1.in) tells what the README tells, on the
# points where the two have said different things: which signals end Korvel so that it deletes
# its temporary routes itself, that any other end (SIGKILL, a crash) leaves them to the route
# helper rather than behind, and which polkit actions there are (each one that either
# names must be one the project ships, and both must name the same).
#
#   manual-readme-test.sh
set -uo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/report.sh"

# The manual page's running text: macro names and font escapes dropped, "\-" read as "-".
manual=$(sed -e '/^\.\\"/d' -e 's/^\.[A-Z][A-Z]* *//' -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' \
  "$repo/packaging/linux/korvel.1.in" | tr '\n' ' ' | tr -s ' ')
readme=$(tr '\n' ' ' <"$repo/README.md" | tr -s ' ')

# The names of the signals that a text says Korvel ends on as on Escape.
clean_signals() {
  grep -oE 'SIG(TERM|HUP|INT|KILL|QUIT|USR1|USR2)' <<<"$1" | sort -u | tr '\n' ' '
}
readme_clean=$(grep -oE '[^.]*deletes again when the dialog closes[^.]*\.' <<<"$readme")
manual_clean=$(grep -oE '[^.]*every route that the route handler created is deleted again\.' \
  <<<"$manual")
if [ -z "$readme_clean" ] || [ -z "$manual_clean" ]; then
  fail "both say which signals end Korvel as its dialog's end does" \
    "README: ${readme_clean:-(no such sentence)}" "manual: ${manual_clean:-(no such sentence)}"
elif [ "$(clean_signals "$readme_clean")" != "$(clean_signals "$manual_clean")" ]; then
  fail "both name the same signals on which Korvel deletes its routes itself" \
    "README: $(clean_signals "$readme_clean")" "manual: $(clean_signals "$manual_clean")"
else
  pass "both name the same signals on which Korvel deletes its routes itself ($(clean_signals \
    "$readme_clean"))"
fi

description="both say that after SIGKILL or a crash the route helper deletes the routes"
# SIGKILL and crashes: the route helper, as a user and as root alike, deletes the routes, in both;
# neither leaves them behind.
problems=()
for text in README manual; do
  if [ "$text" = README ]; then body=$readme; else body=$manual; fi
  grep -qiE '(kill -9|SIGKILL)[^.]*crash[^.]*deletes them[^.]*route helper' <<<"$body" ||
    problems+=("$text does not say that the route helper deletes them after SIGKILL and crashes")
  ! grep -qiE 'leaves? them behind|left behind' <<<"$body" ||
    problems+=("$text says that routes are left behind")
done
if [ ${#problems[@]} -eq 0 ]; then
  pass "$description"
else
  fail "$description" "${problems[@]}"
fi

# Polkit actions: those the project ships, and those each text names.
shipped=$(cat "$repo"/packaging/linux/*.policy.in | grep -oE '<action id="[^"]+"' |
  sed 's/<action id="//; s/"$//' | sort -u)
actions_in() { grep -oE 'org\.korvel(\.[a-z0-9-]+)+' <<<"$1" | sort -u; }
problems=()
[ "$(actions_in "$readme")" = "$(actions_in "$manual")" ] ||
  problems+=("README names: $(actions_in "$readme" | tr '\n' ' ')"
             "manual names: $(actions_in "$manual" | tr '\n' ' ')")
for action in $(actions_in "$readme$manual"); do
  grep -qx -- "$action" <<<"$shipped" || problems+=("$action is no action the project ships")
done
if [ ${#problems[@]} -eq 0 ]; then
  pass "both name the same polkit actions, and only ones the project ships"
else
  fail "both name the same polkit actions, and only ones the project ships" "${problems[@]}" \
    "shipped: $(echo "$shipped" | tr '\n' ' ')"
fi

finish
