# Sourced by the script tests: one "ok"/"not ok" line per check, and the closing count line.
passed=0
failed=0

pass() {
  echo "ok - $1"
  passed=$((passed + 1))
}

# fail DESCRIPTION [DETAIL ...]
fail() {
  echo "not ok - $1"
  shift
  for line in "$@"; do echo "    $line"; done
  failed=$((failed + 1))
}

skip() {
  echo "ok - $1 # SKIP $2"
}

# Prints the count and exits with success only when nothing failed.
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}
