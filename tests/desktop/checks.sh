# Sourced by the desktop tests: `check WHAT PROBLEM` counts a pass when PROBLEM is empty and
# prints a failure otherwise; `checks_done` prints the count and fails when anything failed.
passed=0
failed=0
check() {
  if [ -n "$2" ]; then
    echo "FAIL $1: $2"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
}
checks_done() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
