#!/usr/bin/env bash
# The three installed programs run as a player runs them, from a read-only copy of an installed
# prefix, on an X screen with openbox managing the windows:
#   installed_programs.sh PREFIX
# Each starts from an empty folder with a home of its own and shows its first frame (vextor3
# and zolbrook take a screenshot of it with F9; Vextor2 starts a game from its menu, which
# reads stage 1); then it is closed (Escape; Vextor2's window by the window manager). Nothing
# in the prefix may change, and what the programs wrote must be in the player's folders.
set -euo pipefail
installed="$1"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

command -v xdotool >/dev/null || fail "xdotool is needed to press the keys (scripts/deps test installs it)"
work="$(mktemp -d)"
wm_pid=
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  chmod -R u+w "$work"
  rm -rf "$work"
}
trap cleanup EXIT
prefix="$work/prefix"
cp -a "$installed" "$prefix"
chmod -R a-w "$prefix"
listing() { (cd "$prefix" && find . -printf '%p %y %m %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort); }
before="$(listing)"

export HOME="$work/home"
mkdir -p "$HOME" "$work/elsewhere"
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
cd "$work/elsewhere"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
sleep 0.5

# The id of the first window process $1 shows, waiting up to 30 s.
window_of() { timeout 30 xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -1; }

# Waits up to 20 s for process $1 to end; its exit status in $status.
wait_for_end() {
  local i
  for i in $(seq 200); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$1" 2>/dev/null; then
    kill "$1"
    fail "process $1 did not end"
  fi
  status=0
  wait "$1" || status=$?
}

# An engine program: its first frame in a screenshot in the player's folder, then Escape.
run_engine_program() {
  local program="$1" data_home="$2" out="$work/$1.err"
  "$prefix/games/$program" 2>"$out" &
  local pid=$!
  [ -n "$(window_of "$pid")" ] || fail "$program shows no window: $(cat "$out")"
  local i
  for i in $(seq 50); do
    [ -f "$data_home/$program/scr0000.bmp" ] && break
    xdotool keydown F9
    sleep 0.2
    xdotool keyup F9
    sleep 0.2
  done
  [ -f "$data_home/$program/scr0000.bmp" ] || fail "$program took no screenshot into $data_home/$program"
  xdotool key Escape
  wait_for_end "$pid"
  [ "$status" = 1 ] || fail "$program ended with $status: $(cat "$out")"
  grep -q "^installed in $(cd "$prefix/share/games/vextor3" && pwd -P); the player's files are in $data_home/$program " "$out" ||
    fail "$program does not say where the player's files are: $(cat "$out")"
  ! grep -q "cannot" "$out" || fail "$program: $(cat "$out")"
}

run_engine_program vextor3 "$HOME/.local/share"
# zolbrook with the XDG folders set.
export XDG_DATA_HOME="$work/xdg/data" XDG_CACHE_HOME="$work/xdg/cache" XDG_STATE_HOME="$work/xdg/state"
run_engine_program zolbrook "$XDG_DATA_HOME"
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME

# Vextor2: Game, Start game from the menu (stage 1 is read), then the window is closed.
"$prefix/games/Vextor2" 2>"$work/Vextor2.err" &
pid=$!
window="$(window_of "$pid")"
[ -n "$window" ] || fail "Vextor2 shows no window: $(cat "$work/Vextor2.err")"
sleep 0.5
xdotool mousemove --window "$window" 15 10 click 1
sleep 0.5
xdotool key Down Return
sleep 0.5
# Closed by the window manager (a menu still open would take the first Alt+F4: Escape shuts it).
for attempt in 1 2 3; do
  xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null || true
  for i in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null || break
  xdotool key Escape
done
wait_for_end "$pid"
[ "$status" = 0 ] || fail "Vextor2 ended with $status: $(cat "$work/Vextor2.err")"
! grep -q "cannot\|Vextor2:" "$work/Vextor2.err" || fail "Vextor2: $(cat "$work/Vextor2.err")"

[ "$(listing)" = "$before" ] || fail "the prefix changed: $(diff <(echo "$before") <(listing) | head -5)"

# What was written, and where (openbox keeps a log and the GL library its shader cache there).
written="$(cd "$work" && find home xdg -type f ! -path '*/openbox/*' ! -path '*/mesa_shader_cache/*' |
  sed 's/scr000[0-9]\.bmp/scr.bmp/' | sort -u)"
expected="home/.cache/vextor3/palfile.dat
home/.local/share/vextor3/scr.bmp
home/.local/state/vextor3/report.txt
xdg/cache/zolbrook/palfile.dat
xdg/data/zolbrook/scr.bmp
xdg/state/zolbrook/report.txt"
[ "$written" = "$expected" ] || fail "written: $written"
[ "$(stat -c %s "$HOME/.cache/vextor3/palfile.dat")" = 39552 ] || fail "palfile.dat is not whole"
echo "the installed programs ran and wrote only into the player's folders"
