#!/bin/sh
# Runs a program on a virtual X screen of its own (1280 x 960), with openbox managing the
# windows or with no window manager:
#   on_own_screen.sh openbox|none PROGRAM [ARGUMENTS...]
set -eu
exec xvfb-run -a -s "-screen 0 1280x960x24" sh -c '
  wm=$1
  shift
  wm_pid=
  if [ "$wm" = openbox ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
  fi
  status=0
  "$@" || status=$?
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  exit $status' sh "$@"
