# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e grid" runs it alone.
set -euo pipefail
# --- the previous-visits sheet ----------------------------------------------------
# Demo patient 1101 carries a visits table with every kind of value. The sheet
# rests as a bar at the bottom of the middle column (900 - 72 .. 900); its first
# load is scripted to fail once, so the open sheet shows the error and Retry.
# Opened it is 540 high (0.6 of the window); the header is dragged up by 160,
# the grid panned sideways by a mouse drag, and a tap on the scrim collapses it.
grid_drag() { # x y dx dy
  xdotool mousemove "$1" "$2" mousedown 1
  local i
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove "$(($1 + $3 * i / 8))" "$(($2 + $4 * i / 8))"
    sleep 0.05
  done
  xdotool mouseup 1
}
for look in en-light en-dark ar-light ar-dark; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=grid-$look
  preset "$user" "$lang" "$dark"
  open_visit "$user" '{"method": "GET", "path": "/11/patients/1101/visits/table/", "status": 500, "body": {"code": "SERVER_ERROR"}, "times": 1}'
  shot "grid-$look-1-collapsed"
  click 720 862
  shot "grid-$look-2-error"
  click 720 680
  park_pointer
  shot "grid-$look-3-open"
  grid_drag 720 400 0 -160
  park_pointer
  shot "grid-$look-4-dragged"
  grid_drag 900 500 -420 0
  park_pointer
  shot "grid-$look-5-panned"
  click 720 120
  park_pointer
  shot "grid-$look-6-collapsed-again"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
