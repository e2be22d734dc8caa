# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e reservations" runs it alone.
set -euo pipefail
# --- the Reservations tab -------------------------------------------------------
# The one-clinic doctor moves between the demo days with the strip and the
# calendar, filters by state, books a patient for tomorrow (first with the
# form's errors, the phone typed in Arabic-Indic digits), sees its number,
# edits it, cancels another booking and opens the contact modal.
# Places on the 1440 x 900 window, given for English (the page starts right
# of the 248-wide sidebar); Arabic mirrors them.
res_click() { click "$(at "$1" "$2")" "$3"; }
# res_cell <lang> <index> <selected index>: a cell of the strip, 72 apart,
# with the list scrolled so the selected one stands 120 from its start.
res_cell() {
  local off=$((72 * $3 - 120))
  [ "$off" -lt 0 ] && off=0
  res_click "$1" $((308 + 72 * $2 - off)) 110
}
# How many times the service was asked for the list of a day of clinic 11.
res_list_requests() {
  requests_log | { grep -o "\"path\":\"/api/11/reservations/\",\"query\":\"[^\"]*date=$1" || true; } | wc -l
}
expect_res_list() {
  local n=0
  for ((i = 0; i < 100; i++)); do
    n=$(res_list_requests "$1")
    [ "$n" -ge "$2" ] && return 0
    sleep 0.1
  done
  die "the service had $n list requests for $1, expected $2"
}
for look in ${RES_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=res-$look
  today=$(date +%F)
  tomorrow=$(date -d tomorrow +%F)
  later=$(date -d "2 days" +%F)
  preset "$user" "$lang" "$dark"
  start_client "$user"
  sign_in 07701234567
  park_pointer
  open_tab "$lang" 1
  expect_res_list "$today" 1
  shot "reservations-$look-01-today" 2
  # The state filter, then all again.
  res_click "$lang" 1015 42
  park_pointer
  shot "reservations-$look-02-pending"
  res_click "$lang" 955 42
  # A held answer shows the placeholders.
  control POST '{"method": "GET", "path": "/{clinicId}/reservations/", "delay_ms": 4000}' scripts ||
    die "the local service took no script"
  res_click "$lang" 900 42
  park_pointer
  shot "reservations-$look-03-loading" 1
  settle 4
  # Two days on from the strip: nobody is booked.
  res_cell "$lang" 9 7
  park_pointer
  expect_res_list "$later" 1
  shot "reservations-$look-04-empty"
  # The calendar, on that day; the day before it is tomorrow.
  res_click "$lang" 1357 110
  shot "reservations-$look-05-calendar"
  if [ "$lang" = ar ]; then key Tab Right Return; else key Tab Left Return; fi
  park_pointer
  expect_res_list "$tomorrow" 1
  shot "reservations-$look-06-tomorrow"
  # A booking for tomorrow: the errors first, then a phone in Arabic-Indic
  # digits. The modal stands in the middle of the window and grows by a line
  # per error shown.
  res_click "$lang" 1327 42
  settle
  res_click "$lang" 829 688
  shot "reservations-$look-07-create-errors"
  click 720 257
  xdotool type --delay 40 "Sara Mahdi"
  settle 0.5
  click 760 351
  # Key by key: xdotool maps each digit to a spare key first.
  for d in ٠ ٧ ٧ ٠ ٥ ٥ ٥ ١ ٢ ٣ ٤; do xdotool type --delay 80 "$d"; done
  settle
  res_click "$lang" 829 688
  park_pointer
  shot "reservations-$look-08-created" 2
  key Escape
  settle
  # Its row is the last of the day: edit it.
  xdotool mousemove 800 600 click --repeat 10 5
  settle
  res_click "$lang" 1333 837
  shot "reservations-$look-09-edit"
  click 720 581
  # Typed notes start at the page's start edge, in either script.
  if [ "$lang" = ar ]; then xdotool type --delay 60 "يفضل الصباح"; else xdotool type --delay 40 "Prefers mornings"; fi
  shot "reservations-$look-09-notes" 0.5
  res_click "$lang" 829 656
  park_pointer
  shot "reservations-$look-10-updated" 0.5
  # Cancel another booking of the day.
  xdotool mousemove 800 600 click --repeat 10 4
  settle
  res_click "$lang" 1377 207
  shot "reservations-$look-11-cancel"
  res_click "$lang" 810 525
  park_pointer
  shot "reservations-$look-12-cancelled" 0.5
  # The contact modal from a row's phone.
  res_click "$lang" 985 301
  shot "reservations-$look-13-contact"
  key Escape
  settle
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
