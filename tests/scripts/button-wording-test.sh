#!/usr/bin/env bash
# Checks that the README and the manual page say what the six route buttons do in the same
# sentences. Each file marks its list: the README with <!-- buttons --> ... <!-- /buttons -->,
# the manual page (packaging/linux/korvel.1.in) with the roff comments .\" buttons ... .\" /buttons.
# Both lists are reduced to their running text (Markdown or roff markup dropped, white space
# squeezed) and must then be equal, sentence by sentence.
#
#   button-wording-test.sh
set -uo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/report.sh"

readme="$repo/README.md"
manual="$repo/packaging/linux/korvel.1.in"

squeeze() { tr '\n' ' ' | tr -s ' ' | sed 's/^ //; s/ $//'; }

# The README's list: one "- " item a button, bold and code marks dropped.
readme_text=$(sed -n '/^<!-- buttons -->$/,/^<!-- \/buttons -->$/p' "$readme" |
  sed -e '/^<!--/d' -e 's/^- //' -e 's/\*\*//g' -e 's/`//g' | squeeze)

# The manual page's list: comment lines and paragraph macros dropped, a text macro's name
# dropped with its text kept, font escapes dropped, "\-" read as "-".
manual_text=$(sed -n '/^\.\\" buttons/,/^\.\\" \/buttons/p' "$manual" |
  sed -e '/^\.\\"/d' -e '/^\.\(PP\|LP\|P\|IP\|TP\|br\|sp\)\( .*\)\{0,1\}$/d' \
    -e 's/^\.[A-Z][A-Z]* //' -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/\\&//g' |
  squeeze)

# One sentence a line, for a readable difference.
sentences() { sed 's/\. /.\n/g'; }

if [ -z "$readme_text" ]; then
  fail "the README marks its button list" "no text between <!-- buttons --> and <!-- /buttons -->"
elif [ -z "$manual_text" ]; then
  fail "the manual page marks its button list" 'no text between .\" buttons and .\" /buttons'
elif [ "$readme_text" = "$manual_text" ]; then
  pass "the README and the manual page describe the route buttons in the same sentences"
else
  mapfile -t difference < <(diff <(sentences <<<"$readme_text") <(sentences <<<"$manual_text") |
    grep '^[<>]' | sed 's/^</README:/; s/^>/manual:/')
  fail "the README and the manual page describe the route buttons in the same sentences" \
    "${difference[@]}"
fi

# Both lists name every button of both groups: Add Route, Remove and List, each under its group.
for group in "Route Manipulation" "Use Route Handler"; do
  for button in "Add Route" "Remove" "List"; do
    if grep -q -- "$button under $group " <<<"$readme_text"; then
      pass "the list says what $button under $group does"
    else
      fail "the list says what $button under $group does"
    fi
  done
done

finish
