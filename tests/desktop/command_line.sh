#!/usr/bin/env bash
# command_line.sh VEXTOR3 ZOLBROOK VEXTOR2 VERSION
# Runs the real programs with no display to open a window on: --help and --version must be
# answered on standard output before any window or file is opened; any other word must leave
# the program starting as it always does (here failing for want of a display).
set -u
declare -A program=([vextor3]="$1" [zolbrook]="$2" [Vextor2]="$3")
version="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# program | arguments | exit status | first line of standard output ("-": none expected)
cases=(
  "vextor3|--help|0|Usage: vextor3 [--help | --version]"
  "vextor3|--version|0|vextor3 $version"
  "vextor3|--version --help|0|vextor3 $version"
  "vextor3|stray words --help|0|Usage: vextor3 [--help | --version]"
  "vextor3|--bogus|2|-"
  "vextor3|-h|2|-"
  "zolbrook|--help|0|Usage: zolbrook [--help | --version]"
  "zolbrook|--version|0|zolbrook $version"
  "zolbrook|--helpme|2|-"
  "Vextor2|--help|0|Usage: Vextor2 [--zoom N] [--help | --version]"
  "Vextor2|--zoom 3 --version|0|Vextor2 $version"
)

for c in "${cases[@]}"; do
  IFS='|' read -r name args want_status want_first <<<"$c"
  # Each run in a folder of its own holding only the program, to see that nothing is written.
  dir="$work/run$((passed + failed))"
  mkdir -p "$dir"
  cp "${program[$name]}" "$dir/"
  # shellcheck disable=SC2086
  (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u QT_QPA_PLATFORM \
     ASAN_OPTIONS=detect_leaks=0 "./$name" $args >"$work/out" 2>"$work/err")
  status=$?
  first="$(head -n 1 "$work/out")"
  [ -s "$work/out" ] || first="-"
  problem=""
  [ "$status" = "$want_status" ] || problem="exit status $status, wanted $want_status"
  [ "$first" = "$want_first" ] || problem="$problem; first line '$first', wanted '$want_first'"
  if [ "$want_status" = 0 ]; then
    [ -s "$work/err" ] && problem="$problem; standard error: $(head -n 2 "$work/err")"
    extra="$(ls -A "$dir" | grep -vx "$name")"
    [ -n "$extra" ] && problem="$problem; wrote $extra"
  elif ! grep -q "no display" "$work/err"; then
    problem="$problem; did not start as usual: $(head -n 2 "$work/err")"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name $args: ${problem#; }"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
