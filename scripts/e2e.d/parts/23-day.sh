# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e day" runs it alone.
set -euo pipefail
e2e_tree=1
# --- a clinic day -------------------------------------------------------------------
# One walk-in through a day that starts with nobody waiting, as the desk and
# the doctor work it: found by the search and added with their age, paid,
# still paid after a refresh, called in, weighed with a decimal typed in the
# interface's digits, the visit ended from its page, and the patient under
# "Completed today". Each step is checked at the local service. The client
# logs verbosely, bodies and frames included, and its logs hold none of the
# patients' names, phones, notes or letters.
# day_entry <python expression over e>: the walk-in's booking, as the service holds it.
day_entry() {
  control_answer POST '{"clinic": 11}' queue-day | python3 -c '
import json, sys
found = [e for e in json.load(sys.stdin) if e["full_name"] == "Omar Farouk"]
if len(found) != 1: sys.exit(1)
e = found[0]
print(eval(sys.argv[1]))' "$1"
}
day_is() { [ "$(day_entry "$1")" = "$2" ]; }
day_expect() { # <expression> <value> <what>
  tally service
  wait_for 20 day_is "$1" "$2" ||
    die "day $look: $3: the service holds $1 = $(day_entry "$1" 2>/dev/null || echo '(no walk-in)'), expected $2"
}
day_has() { [ "$(count_requests "$@")" -ge 1 ]; }
day_expect_request() { # <what> <method> <path pattern> [body pattern]
  local what=$1
  shift
  tally service
  wait_for 20 day_has "$@" && return 0
  # What the service had on that path instead.
  curl -fsS "http://127.0.0.1:$port/__fake/requests" | python3 -c '
import json, re, sys
for r in json.load(sys.stdin):
    if re.search(sys.argv[1], r["path"]): print(r["method"], r["path"], json.dumps(r["body"], ensure_ascii=False))' "$2" >&2
  die "day $look: $what: no request $*"
}
# The day starts empty: every booking of today that is not done is cancelled,
# and the channel takes them off the list.
day_clear() {
  local id
  for id in $(control_answer POST '{"clinic": 11}' queue-day | python3 -c '
import json, sys
print(" ".join(str(e["id"]) for e in json.load(sys.stdin) if e["state"] not in ("done", "cancelled")))'); do
    control POST "{\"clinic\": 11, \"id\": $id, \"state\": \"cancelled\"}" queue-frame ||
      die "day: the local service kept booking $id"
  done
}
for look in ${DAY_LOOKS:-ar-light en-light en-dark ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=day-$look
  preset "$user" "$lang" "$dark"
  printf 'verboseLogging=b, true\n' >>"$work/$user/data/Orvessa/Orvessa/preferences.ini"
  # Digits as the interface shows them: an age, and a weight with the decimal sign.
  if [ "$lang" = ar ]; then age="٤٥" weight="٧٢٫٥" height="١٧٧"; else age=45 weight=72.5 height=177; fi
  # The service names the readings in both languages.
  if [ "$lang" = ar ]; then weight_name="الوزن" height_name="الطول"; else weight_name=Weight height_name=Height; fi
  start_client "$user"
  day_clear
  sign_in 07701234567
  see_shell
  see label @queue.queueGroupWaitingEmpty
  see label @queue.queueGroupWithDoctorEmpty
  shot "day-$look-01-empty"
  # The desk finds the patient and adds them: their age at check-in, then the payment.
  searched=$(count_requests GET '/11/patients/search/')
  type_into field @queue.queueSearchHint "Farouk"
  expect_more_requests "$searched" "the search" GET '/11/patients/search/'
  see label "Omar Farouk"
  park_pointer
  shot "day-$look-02-search"
  press label "Omar Farouk"
  see field '*' --text "Omar Farouk"
  park_pointer
  shot "day-$look-03-found"
  press button @queue.queueAddToQueue --in dialog @queue.queueNewPatientTitle
  expect_request "the walk-in's booking" POST '^/api/11/reservations/$'
  see dialog @clinical.clinicalRecordTitle
  see button @clinical.clinicalRecordNothingToSave --in dialog @clinical.clinicalRecordTitle
  shot "day-$look-04-check-in"
  type_into field @clinical.clinicalAgeHint "$age" --in dialog @clinical.clinicalRecordTitle
  see field @clinical.clinicalAgeHint --text "$age" --in dialog @clinical.clinicalRecordTitle
  shot "day-$look-04-age"
  press button @clinical.clinicalRecordSave --in dialog @clinical.clinicalRecordTitle
  day_expect 'e["state"]' present "the walk-in was added"
  patient=$(day_entry 'e["patient"]')
  # An age is kept as the date of birth it estimates.
  day_expect_request "the age at check-in" POST "/11/patients/$patient/data-entry-events/" \
    "\"dob_estimated_v1\".*\"date\": \"$(($(date +%Y) - 45))-"
  see dialog @queue.queuePayTitle
  see label "Omar Farouk" --in dialog @queue.queuePayTitle
  shot "day-$look-05-pay"
  press button @queue.queueConfirmPayment --in dialog @queue.queuePayTitle
  day_expect 'e["state"]' waiting "the paid walk-in waits"
  day_expect 'e["payment"]["net"] > 0' True "the walk-in was paid"
  see any @queue.queueCardPaid
  shot "day-$look-06-paid"
  # A refresh, and the Queue tab entered again, read the day anew: the
  # payment stays (the service is asked nothing to pay again).
  pages=$(count_requests GET '^/api/11/queue/$')
  press button @queue.queueRefresh
  expect_more_requests "$pages" "the refresh" GET '^/api/11/queue/$'
  see any @queue.queueCardPaid --in item "~Omar Farouk"
  unseen any @queue.queueCardUnpaid
  shot "day-$look-07-refreshed"
  press any @shell.shellTabPatients
  see label @patients.patientsTitle
  unseen label @queue.queueCompletedToday
  press any @shell.shellTabQueue
  see label @queue.queueCompletedToday
  park_pointer
  see any @queue.queueCardPaid
  unseen any @queue.queueCardUnpaid
  tally service
  [ "$(count_requests POST '/11/queue/[0-9]+/pay/$')" -eq 1 ] || die "day $look: paid more than once"
  day_expect 'e["payment"]["net"] > 0' True "the payment was kept"
  shot "day-$look-07-queue-again"
  # The doctor calls the patient in, and opens their visit from the card.
  press button @queue.queueCardStartVisit --in item "~Omar Farouk"
  day_expect 'e["state"]' in_progress "the visit was started"
  see button @queue.queueCardEndVisit --in item "~Omar Farouk"
  shot "day-$look-08-started"
  press button @queue.queueCardViewVisit --in item "~Omar Farouk"
  entry=$(day_entry 'e["id"]')
  expect_log "$user" "push /active-visit/$entry (from /)"
  see field "$weight_name"
  see label "Omar Farouk"
  shot "day-$look-09-visit"
  # Weight and height in the examination, the weight with a decimal.
  # Both fields are named by the labels the service gives them.
  type_into field "$weight_name" "$weight"
  see field "$weight_name" --text "$weight"
  type_into field "$height_name" "$height"
  see field "$height_name" --text "$height"
  shot "day-$look-10-readings"
  press button @clinical.clinicalRecordSave
  day_expect_request "the weight" POST "/11/patients/$patient/data-entry-events/" '"weight_v1".*\b72\.5\b'
  day_expect_request "the height" POST "/11/patients/$patient/data-entry-events/" '"height_v1".*\b177\b'
  # The examination shows what it recorded, in the interface's digits.
  # (The shown weight's decimal sign is not checked: the Arabic display writes a full stop.)
  see label "~^${weight%[.٫]*}[.٫]${weight#*[.٫]} "
  see label "~^$height "
  see_state button @clinical.clinicalRecordSave '!sensitive'
  shot "day-$look-10-saved"
  # The doctor ends the visit on its page, after the question.
  press button @active_visit.visitEndVisit
  see dialog @design_system.endVisitTitle
  see label "~Omar Farouk" --in dialog @design_system.endVisitTitle
  shot "day-$look-11-end-visit"
  press button @design_system.endVisitTitle --in dialog @design_system.endVisitTitle
  day_expect 'e["state"]' done "the ended visit completed the entry"
  unseen dialog @design_system.endVisitTitle
  see label @queue.queueCompletedToday
  shot "day-$look-11-visit-ended"
  # The patient stands under "Completed today", also after a refresh (which
  # folds the group again).
  see label @queue.queueCompletedToday
  press label @queue.queueCompletedToday
  see label "Omar Farouk"
  park_pointer
  shot "day-$look-12-completed"
  pages=$(count_requests GET '^/api/11/queue/$')
  press button @queue.queueRefresh
  expect_more_requests "$pages" "the refresh" GET '^/api/11/queue/$'
  unseen label "Omar Farouk"
  press label @queue.queueCompletedToday
  see label "Omar Farouk"
  park_pointer
  shot "day-$look-12-completed-refreshed"
  day_expect 'e["state"]' done "the completed entry stays done"
  patient_texts "$work/day-texts"
  # The service takes the day's product events: none is refused or logged as lost.
  captured=$(curl -fsS "http://127.0.0.1:$port/__fake/analytics" | python3 -c 'import json, sys; print(len(json.load(sys.stdin)))')
  [ "$captured" -gt 0 ] || die "day $look: the local service captured no product event"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
  expect_log "$user" "verbose: true"
  expect_no_patient_texts "$user" "$work/day-texts"
  [ "$(log_count "$user" 'WARNING \[Analytics\]')" -eq 0 ] || die "day $look: product events were logged as failed"
done
