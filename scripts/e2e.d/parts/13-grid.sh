# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e grid" runs it alone.
set -euo pipefail
e2e_tree=1
# --- the previous-visits sheet ----------------------------------------------------
# Demo patient 1101 carries a visits table with every kind of value. The sheet
# rests as a bar at the bottom of the middle column; its first load is
# scripted to fail once, so the open sheet shows the error and Retry. Opened,
# its header is dragged up by 160, the grid panned sideways by a mouse drag,
# and a tap on the scrim above it collapses it. The drags start at the found
# header and grid.
grid_drag() { # x y dx dy
  xdotool mousemove "$1" "$2" mousedown 1
  local i
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove "$(($1 + $3 * i / 8))" "$(($2 + $4 * i / 8))"
    sleep 0.05
  done
  xdotool mouseup 1
}
# The header's title, and its top edge on the screen.
grid_title=@active_visit.visitPreviousVisits
grid_top() { ui find label "$grid_title" | awk '{ print $2 }'; }
grid_top_below() { [ "$(grid_top)" -lt "$1" ]; }
grid_top_above() { [ "$(grid_top)" -gt "$1" ]; }
grid_pan() { read_ui "scroll bar" '*' --in table "$grid_title"; }
grid_panned() { [ "$(grid_pan)" != "$1" ]; }
tables=0
for look in ${GRID_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=grid-$look
  preset "$user" "$lang" "$dark"
  open_visit "$user" '{"method": "GET", "path": "/11/patients/1101/visits/table/", "status": 500, "body": {"code": "SERVER_ERROR"}, "times": 1}'
  see label "$grid_title"
  see any @design_system.expandTooltip
  unseen table "$grid_title" --timeout 0
  park_pointer
  shot "grid-$look-1-collapsed"
  press label "$grid_title"
  see label @active_visit.visitLoadFailedTitle
  see button @active_visit.visitRetry
  tables=$(count_requests GET '^/api/11/patients/1101/visits/table/$')
  shot "grid-$look-2-error"
  press button @active_visit.visitRetry
  expect_more_requests "$tables" "the table again" GET '^/api/11/patients/1101/visits/table/$'
  see table "$grid_title"
  unseen label @active_visit.visitLoadFailedTitle
  park_pointer
  shot "grid-$look-3-open"
  # The header dragged up by 160 takes the sheet with it.
  top=$(grid_top)
  read -r x y < <(centre_of label "$grid_title")
  tally coords
  grid_drag "$x" "$y" 0 -160
  park_pointer
  tally screen
  wait_for 5 grid_top_below $((top - 120)) || screen_failed "the dragged header stands at $(grid_top), not above $((top - 120))"
  shot "grid-$look-4-dragged"
  # The grid panned sideways by its middle (its columns run from the left in
# both languages): its scroll bar moves.
  pan=$(grid_pan)
  read -r x y < <(centre_of table "$grid_title")
  tally coords
  grid_drag "$x" "$y" -420 0
  park_pointer
  tally screen
  wait_for 5 grid_panned "$pan" || screen_failed "the grid's scroll bar stays at $pan after the pan"
  shot "grid-$look-5-panned"
  # A tap on the scrim above the sheet folds it to its bar again.
  read -r x y w h < <(ui find table "$grid_title")
  top=$(grid_top)
  tally coords
  click $((x + w / 2)) $((top - 80))
  park_pointer
  unseen table "$grid_title"
  tally screen
  wait_for 5 grid_top_above $((top + 200)) || screen_failed "the tapped scrim left the header at $(grid_top)"
  shot "grid-$look-6-collapsed-again"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
