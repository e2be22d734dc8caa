# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e visit" runs it alone.
set -euo pipefail
# --- the visit page -------------------------------------------------------------
# Patient 1101's visit page opened by its route (open_visit): the file held
# back shows the loading outline, a refused one the failed view; End visit
# opens its dialog over the loaded page.
# The actions column stands at the end side; End visit is its last row.
end_visit_x() { if [ "$1" = ar ]; then echo 130; else echo $((1440 - 130)); fi; }
for look in ${VISIT_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=visit-$look
  preset "$user" "$lang" "$dark"
  # VISIT_FROM_QUEUE=1 leaves out the page opened by its route.
  if [ -z "${VISIT_FROM_QUEUE:-}" ]; then
    open_visit "$user"
    shot "visit-$look-1-loaded"
    click "$(end_visit_x "$lang")" 862
    shot "visit-$look-2-end-dialog"
    key Escape
    stop_client
    open_visit "$user" '{"method": "GET", "path": "/11/patients/1101/profile/", "delay_ms": 6000, "times": 0}'
    shot "visit-$look-3-skeleton" 0
    stop_client
    open_visit "$user" '{"method": "GET", "path": "/11/patients/1101/profile/", "status": 503, "body": {"code": "SERVICE_UNAVAILABLE"}, "times": 0}'
    shot "visit-$look-4-failed"
    stop_client
  fi
  # From the Queue tab. The card of the patient with the doctor carries the
  # check-in marker in place of "View visit": an age recorded in its sheet
  # checks the patient in, and "View visit" opens the visit of the entry in
  # progress, whose waiting pill follows a walk-in added to the queue.
  start_client "$user"
  sign_in 07701234567
  park_pointer
  visit_check_in 1233 305 40 "visit-$look-5-check-in"
  shot "visit-$look-5-checked-in" 2
  click "$(at "$lang" 1233)" 305
  park_pointer
  shot "visit-$look-6-from-queue" 3
  fake_post queue-walk-in '{"clinic": 11, "full_name": "Samir Adnan"}'
  shot "visit-$look-7-pill-follows" 2
  click "$(at "$lang" 60)" 27
  settle 2
  # A waiting patient with a file, at the end of the day's list: checked in
  # the same way, "View visit" opens their visits.
  xdotool mousemove 800 500 click --repeat 60 5
  park_pointer
  settle 2
  visit_check_in 1224 560 35 "visit-$look-8-check-in"
  shot "visit-$look-8-waiting-checked-in" 2
  click "$(at "$lang" 1224)" 560
  park_pointer
  shot "visit-$look-8-waiting-history" 3
  click "$(at "$lang" 60)" 27
  settle 2
  # The service away: "View visit" shows the failed view; with the service
  # back, "Try again" loads the page.
  xdotool mousemove 800 500 click --repeat 60 4
  park_pointer
  stop_service
  settle 3
  click "$(at "$lang" 1233)" 305
  park_pointer
  shot "visit-$look-9-failed-offline" 3
  start_service
  settle 2
  click 720 598
  park_pointer
  shot "visit-$look-9-retried" 3
  stop_client
  # The front desk is refused patient files ("DOCTOR_REQUIRED"): checked in
  # from the queue, the waiting patient's "View visit" opens the page from the
  # queue's summary of them.
  start_client "$user"
  sign_in 07702220000
  park_pointer
  visit_check_in 1234 334 35 "visit-$look-10-front-desk-check-in"
  shot "visit-$look-10-front-desk-queue" 2
  click "$(at "$lang" 1234)" 334
  park_pointer
  shot "visit-$look-10-front-desk-seeded" 3
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
