# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e queue" runs it alone.
set -euo pipefail
# --- the Queue tab ----------------------------------------------------------------
# ("queue" runs this part alone.) The one-clinic doctor opens the demo day on
# the Queue tab (the first tab).
# Places on the 1440 x 900 window, given for English; Arabic mirrors them.
q_click() { click "$(at "$1" "$2")" "$3"; }
# q_then <answer> <action...>: the action, then one more such answer in the
# session log (e.g. "POST /11/queue/[0-9]*/call/ → 200").
q_then() {
  local what=$1 n
  shift
  n=$(log_count "$user" "$what")
  "$@"
  answered "$user" "$n" "$what"
}
# q_shows <what> <colour> <x> <y> <w> <h> [least]: a dialog or sheet of the
# page is drawn (places for English, mirrored in Arabic).
q_shows() { local what=$1; shift; expect_shown "$what ($look)" "$lang" "$@"; }
q_gone() { local what=$1; shift; expect_gone "$what ($look)" "$lang" "$@"; }
# What the clinic collects, with the weight and the blood pressure taken at check-in.
q_component() { printf '{"component_id": "%s", "version": 1, "property_key": "%s", "collection": "%s", "group_id": null}' "$@"; }
q_blueprint=$(printf '{"clinic": 11, "stages": [
  {"stage": "check_in", "label_en": "Check-in", "label_ar": "الاستقبال", "components": [%s, %s, %s, %s, %s]},
  {"stage": "presenting_complaint", "label_en": "Presenting complaint", "label_ar": "الشكوى الحالية", "components": [%s]},
  {"stage": "examination", "label_en": "Examination", "label_ar": "الفحص", "components": [%s, %s]}]}' \
  "$(q_component dob_documented_v1 date_of_birth history)" "$(q_component dob_estimated_v1 date_of_birth history)" \
  "$(q_component weight_v1 weight vitals)" "$(q_component systolic_bp_v1 systolic_bp vitals)" \
  "$(q_component diastolic_bp_v1 diastolic_bp vitals)" "$(q_component presenting_complaint_v1 presenting_complaint history)" \
  "$(q_component height_v1 height vitals)" "$(q_component heart_rate_v1 heart_rate vitals)")
# A modal over the page dims its header to this colour.
q_modal() { q_shows "$1" "$(tone a6aaa5 0a0d0e)" 800 20 100 10 900; }
q_no_modal() { q_gone "$1" "$(tone a6aaa5 0a0d0e)" 800 20 100 10 900; }
# The text of an error message, and of the check-in modal's notice.
q_error_text() { tone c0392b f0928a; }
q_notice_text() { tone 4fa888 7fd3b0; }
# q_date_shown <when> <border colour>: the check-in sheet's date of birth
# shows its digits, laid out left to right in both languages, in its box
# found by its top border (the sheet moves as messages come and go).
q_date_shown() {
  local top
  top=$(colour_y "$2" 700 280 380) || screen_failed "the check-in sheet has no date of birth box $1 ($look)"
  expect_shown "the date of birth $1 ($look)" en "$(tone 16201a e9ede8)" 505 $((top + 6)) 130 30 20
}
# The queue's first page, answered after the sign-in.
q_signed_in() {
  q_then "GET /$1/queue/?page=1[^ ]* → 200" sign_in "$2"
}
# q_refused_then_held <shot> <method> <scripted path> <logged path> <open...> -- <confirm x> <y>:
# the dialog opened by the open command (a function of this part) is
# confirmed against a failing answer (its message shows), closed and opened
# again, and confirmed against a held one (its busy button shows); the held
# answer then comes and the flow goes on.
q_refused_then_held() {
  local name=$1 method=$2 scripted=$3 logged=$4 n
  shift 4
  local open=()
  while [ "$1" != -- ]; do open+=("$1"); shift; done
  shift
  n=$(log_count "$user" "$method $logged → ")
  scripted_failure "$method" "$scripted"
  q_click "$lang" "$1" "$2"
  park_pointer
  answered "$user" "$n" "$method $logged → 500"
  shot "queue-$look-$name-failed"
  key Escape
  q_no_modal "the failed $name dialog"
  "${open[@]}"
  scripted_hold "$method" "$scripted"
  q_click "$lang" "$1" "$2"
  park_pointer
  shot "queue-$look-$name-busy" 0.5
  answered "$user" $((n + 1)) "$method $logged → "
  q_no_modal "the $name dialog after its answer"
}
q_open_pay() { q_click "$lang" 1326 656; park_pointer; q_modal "the payment dialog"; }
# A card's quiet actions: their words differ in width, so each language has its places.
q_refund() { if [ "$lang" = ar ]; then click 126 698; else click 1277 688; fi; }
q_remove() { if [ "$lang" = ar ]; then click 73 595; else click 1350 585; fi; }
q_open_refund() { xdotool mousemove "$(at "$lang" 700)" 640; settle; q_refund; park_pointer; q_modal "the refund dialog"; }
q_open_remove() { xdotool mousemove "$(at "$lang" 700)" 545; settle; q_remove; park_pointer; q_modal "the removal dialog"; }
for look in ${QUEUE_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=queue-$look
  preset "$user" "$lang" "$dark"
  start_client "$user"
  q_signed_in 11 07701234567
  park_pointer
  shot "queue-$look-01-loaded" 2
  # The clinical check-in marker of a card opens the patient's check-in sheet.
  q_click "$lang" 1233 305
  park_pointer
  q_modal "the check-in sheet"
  shot "queue-$look-01-check-in-sheet" 2
  key Escape
  q_no_modal "the check-in sheet"
  # The patient search: its dropdown, then a found patient's walk-in dialog;
  # adding them goes on to the clinical check-in and then to the payment.
  q_click "$lang" 560 46
  q_then "GET /11/patients/search/[^ ]* → 200" xdotool type --delay 60 "Farouk"
  park_pointer
  shot "queue-$look-02-search" 2
  q_click "$lang" 560 150
  park_pointer
  q_shows "the walk-in dialog's Add to queue" 72c6a2 760 590 140 20 1500
  shot "queue-$look-03-walk-in-found"
  # Refused by the service: the message stands in the dialog, still filled.
  scripted_failure POST "/{clinicId}/reservations/"
  q_then "POST /11/reservations/ → 500" q_click "$lang" 825 600
  park_pointer
  q_shows "the walk-in's failure" "$(q_error_text)" 510 560 420 60 40
  shot "queue-$look-03-walk-in-failed"
  # Held: the busy button, until the booking comes.
  scripted_hold POST "/{clinicId}/reservations/"
  booked=$(count_requests POST '^/api/11/reservations/$')
  arrived=$(log_count "$user" "POST /11/reservations/[0-9]*/arrive/ → 200")
  q_click "$lang" 825 628
  park_pointer
  wait_for 20 requests_over "$booked" POST '^/api/11/reservations/$' || die "queue $look: the walk-in was not sent again"
  shot "queue-$look-03-walk-in-busy" 0.5
  answered "$user" "$arrived" "POST /11/reservations/[0-9]*/arrive/ → 200"
  q_modal "the walk-in's check-in sheet"
  shot "queue-$look-03-walk-in-check-in" 2
  key Escape
  q_shows "the walk-in's payment" 72c6a2 760 610 140 20 1500
  shot "queue-$look-03-walk-in-pay"
  q_then "POST /11/queue/[0-9]*/pay/ → 200" q_click "$lang" 825 630
  park_pointer
  q_no_modal "the walk-in's payment"
  shot "queue-$look-03-walk-in-paid" 2
  # A booking without a patient checks in through the check-in modal: its
  # number is a known patient's; "None of these" registers a new one.
  q_then "GET /11/patients/search/[^ ]* → 200" q_click "$lang" 1345 448
  park_pointer
  q_shows "the returning patient" 72c6a2 900 470 60 30 300
  shot "queue-$look-04-check-in" 1
  q_click "$lang" 720 569
  park_pointer
  q_shows "the details form's Confirm arrival" 72c6a2 760 600 120 16 1200
  shot "queue-$look-04-check-in-form"
  q_then "POST /11/reservations/[0-9]*/arrive/ → 200" q_click "$lang" 825 610
  has_request '"method":"POST","path":"/api/11/patients/"' || die "queue $look: the check-in registered no patient"
  park_pointer
  shot "queue-$look-04-checked-in" 2
  key Escape
  q_no_modal "the check-in sheet after the check-in"
  # Paying for a checked-in visit, with the clinic's default fee.
  q_open_pay
  shot "queue-$look-05-pay"
  q_refused_then_held 05-pay POST "/11/queue/{id}/pay/" "/11/queue/[0-9]*/pay/" q_open_pay -- 825 630
  shot "queue-$look-05-paid" 2
  # Starting a visit moves the card to the doctor's group.
  q_then "POST /11/queue/[0-9]*/call/ → 200" q_click "$lang" 1333 760
  park_pointer
  shot "queue-$look-06-started" 2
  # Ending the demo patient's open visit, after the question.
  q_click "$lang" 1337 418
  park_pointer
  q_modal "the end-visit question"
  shot "queue-$look-07-end-visit"
  q_then "POST /11/patients/[0-9]*/visits/[0-9]*/close/ → 200" q_click "$lang" 811 505
  park_pointer
  q_no_modal "the end-visit question"
  shot "queue-$look-07-visit-ended" 2
  # A patient whose file cannot be loaded: the failure stays in the question.
  q_click "$lang" 1337 191
  q_modal "the second end-visit question"
  scripted_failure GET "/{clinicId}/patients/{patientId}/profile/"
  q_then "GET /11/patients/[0-9]*/profile/ → " q_click "$lang" 811 505
  park_pointer
  shot "queue-$look-07-end-visit-failed" 2
  key Escape
  q_no_modal "the failed end-visit question"
  # The first waiting card held, then dragged below the next two.
  xdotool mousemove "$(at "$lang" 700)" 527 mousedown 1
  # Held until it lifts (its copy, a little larger, reaches past the card's
  # edge): a move before that would end the hold on a slow machine.
  expect_shown "the held card lifted ($look)" "$lang" "$(tone ffffff 191f24)" 268 540 6 20 60
  for y in 560 620 680 740 770; do xdotool mousemove "$(at "$lang" 700)" "$y"; sleep 0.05; done
  shot "queue-$look-08-dragging" 0.3
  q_then "POST /11/queue/reorder/ → 200" xdotool mouseup 1
  park_pointer
  shot "queue-$look-08-dropped" 2
  # A frame from the service renames a card at once.
  control POST '{"clinic": 11, "id": 9005, "full_name": "Ali Jabbar Hadi"}' queue-frame ||
    die "the local service took no queue frame"
  # The new last word stands where the card's line held none.
  q_shows "the renamed card's new word" "$(tone 16201a e9ede8)" 452 250 48 36 30
  shot "queue-$look-10-frame" 2
  # A paid card's quiet actions after the pointer rests on it; "Refund"
  # gives back the whole payment.
  xdotool mousemove "$(at "$lang" 700)" 640
  shot "queue-$look-09-refund-actions" 1
  q_refund
  park_pointer
  q_modal "the refund dialog"
  shot "queue-$look-09-refund"
  q_refused_then_held 09-refund POST "/11/queue/{id}/refund/" "/11/queue/[0-9]*/refund/" q_open_refund -- 825 630
  shot "queue-$look-09-refunded" 2
  # "Remove" on the booking above it, after the question.
  xdotool mousemove "$(at "$lang" 700)" 545
  shot "queue-$look-09-remove-actions" 1
  q_remove
  park_pointer
  q_modal "the removal dialog"
  shot "queue-$look-09-remove"
  q_refused_then_held 09-remove POST "/11/reservations/{id}/cancel/" "/11/reservations/[0-9]*/cancel/" q_open_remove -- 810 525
  shot "queue-$look-09-removed" 2
  # The Payments tab asks for today after the payment and the refund, and
  # counts both.
  today=$(date +%F)
  summaries=$(count_requests GET '^/api/11/payment/summary/$')
  q_then "GET /11/payment/summary/?date=$today → 200" open_tab "$lang" 3
  park_pointer
  requests_log | python3 -c '
import json, re, sys
log = json.load(sys.stdin)
at = lambda m, p: [i for i, r in enumerate(log) if r["method"] == m and re.search(p, r["path"])]
pays, refunds = at("POST", "/11/queue/[0-9]+/pay/$"), at("POST", "/11/queue/[0-9]+/refund/$")
summary = [i for i in at("GET", "/11/payment/summary/$") if log[i]["query"] == "date=" + sys.argv[1]]
if not pays or not refunds or not summary or summary[-1] < max(pays[-1], refunds[-1]):
    sys.exit("no summary of today after the payment and the refund")' "$today" || die "queue $look: the Payments tab did not ask after the payment and the refund"
  shot "queue-$look-09-payments" 1
  open_tab "$lang" 0
  park_pointer
  settle
  # The clinic withdrawn: the access dialog over the rebuilt shell, whose
  # queue, with no clinic chosen now, shows its error view; then the clinic
  # picker.
  control POST '{"clinic": 11}' queue-withdraw || die "the local service withdrew nothing"
  expect_log "$user" "\[WS\] closed code=4003"
  shot "queue-$look-11-access-changed" 2
  click 720 497
  expect_log "$user" "push /clinic-picker"
  shot "queue-$look-12-picker" 2
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
  # A clinic whose day is empty (the Erbil polyclinic, third in the picker).
  start_client "$user"
  sign_in 07709876543
  q_then "GET /23/queue/?page=1[^ ]* → 200" choose_clinic "Erbil Polyclinic"
  park_pointer
  shot "queue-$look-13-empty" 2
  stop_client
  # The end of the day's list, the completed group, and a waiting card's
  # "View visit". The day's snapshot holds every entry, so no later page is asked.
  start_client "$user"
  q_signed_in 11 07701234567
  xdotool mousemove 800 500 click --repeat 40 5
  settle 2
  xdotool mousemove 800 500 click --repeat 40 5
  park_pointer
  # The closed completed group's header, with its count, ends the list.
  q_shows "the completed group's header at the end" "$(tone e8e9e3 262c33)" 280 830 200 30 150
  q_gone "a completed visit before its group opens" "$(tone f9f8f6 13181d)" 280 868 300 32 3000
  shot "queue-$look-14-end-of-day" 2
  # The completed group opens under its header.
  q_click "$lang" 368 844
  park_pointer
  q_shows "the completed group's first visit" "$(tone f9f8f6 13181d)" 280 868 300 32 3000
  shot "queue-$look-15-completed" 2
  # "View visit" on a waiting card opens the patient's visits above the queue.
  q_click "$lang" 1224 248
  park_pointer
  q_modal "the patient's visits"
  shot "queue-$look-16-view-visit" 3
  stop_client
  # The check-in modal step by step, and the record sheet after it, in a
  # clinic whose check-in takes the date of birth, the weight and the blood
  # pressure.
  start_client "$user"
  control POST "$q_blueprint" blueprint || die "the local service took no blueprint"
  q_signed_in 11 07701234567
  # A booking whose number no patient has: the search fails (the error
  # step), then Retry, held, checks (the checking step) and finds nobody
  # (the details form with its notice).
  scripted_failure GET "/{clinicId}/patients/search/"
  q_then "GET /11/patients/search/[^ ]* → 500" q_click "$lang" 1345 552
  park_pointer
  q_shows "the check-in modal's Retry" 72c6a2 620 522 200 16 1500
  shot "queue-$look-20-check-in-error"
  scripted_hold GET "/{clinicId}/patients/search/" 3000
  searched=$(count_requests GET '/11/patients/search/$')
  found=$(log_count "$user" "GET /11/patients/search/[^ ]* → 200")
  q_click "$lang" 720 530
  park_pointer
  wait_for 20 requests_over "$searched" GET '/11/patients/search/$' || die "queue $look: Retry searched nothing"
  shot "queue-$look-21-check-in-checking" 0.3
  answered "$user" "$found" "GET /11/patients/search/[^ ]* → 200"
  q_shows "the details form's notice" "$(q_notice_text)" 480 300 480 26 150
  shot "queue-$look-22-check-in-notice"
  q_click "$lang" 594 627
  park_pointer
  q_no_modal "the check-in modal after Cancel"
  # A booking whose number is a known patient's: picked, with the link held
  # (its ring), then checked in; the check-in sheet follows.
  q_then "GET /11/patients/search/[^ ]* → 200" q_click "$lang" 1345 448
  park_pointer
  q_shows "the returning patient" 72c6a2 900 470 60 30 300
  shot "queue-$look-23-check-in-matches"
  scripted_hold PATCH "/{clinicId}/reservations/{id}/patient/" 3000
  arrived=$(log_count "$user" "POST /11/reservations/[0-9]*/arrive/ → 200")
  q_click "$lang" 720 483
  park_pointer
  wait_for 20 requests_over 0 PATCH "^/api/11/reservations/[0-9]+/patient/$" || die "queue $look: the pick linked nothing"
  shot "queue-$look-24-check-in-linking" 0.3
  answered "$user" "$arrived" "POST /11/reservations/[0-9]*/arrive/ → 200"
  q_modal "the check-in sheet"
  shot "queue-$look-25-sheet" 2
  # A date of birth, a weight out of range and a blood pressure: Save keeps
  # them all and shows the weight's message.
  if [ "$lang" = ar ]; then
    dob=١٩٩٠٠٥١٤ bad=٩٠٠ good=٧٢ sys=١٢٠ dia=٨٠
  else
    dob=19900514 bad=900 good=72 sys=120 dia=80
  fi
  # The date's segments run year, month, day from the left in both languages.
  click 535 353
  xdotool type --delay 200 "$dob"
  q_date_shown "as it was typed" 72c6a2
  q_click "$lang" 690 505
  xdotool type --delay 200 "$bad"
  q_click "$lang" 590 580
  xdotool type --delay 200 "$sys"
  q_click "$lang" 820 580
  xdotool type --delay 200 "$dia"
  park_pointer
  # A slow client may still be reading the keys.
  settle 2
  q_date_shown "after the other fields" "$(tone d7dad4 333b44)"
  q_click "$lang" 720 643
  park_pointer
  q_shows "the weight's message" "$(q_error_text)" 500 520 250 16 30
  shot "queue-$look-26-sheet-invalid"
  [ "$(count_requests POST '/11/patients/[0-9]+/data-entry-events/$')" -eq 0 ] ||
    die "queue $look: the sheet recorded readings beside an invalid one"
  # The weight mended: saved, with the sheet's toast, and every reading at the service.
  q_click "$lang" 690 494
  key ctrl+a BackSpace
  xdotool type --delay 200 "$good"
  settle 2
  q_click "$lang" 720 643
  park_pointer
  q_shows "Clinical data saved" 2e9e6b 440 60 560 120 800
  shot "queue-$look-27-sheet-saved" 0.3
  for reading in '"dob_documented_v1".*"date": "1990-05-14"' '"weight_v1".*"value": \{"kg": 72(\.0)?\}' \
                 '"systolic_bp_v1".*"value": \{"mmhg": 120\}' '"diastolic_bp_v1".*"value": \{"mmhg": 80\}'; do
    wait_for 30 requests_over 0 POST '/11/patients/[0-9]+/data-entry-events/$' "$reading" ||
      die "queue $look: the service has no reading $reading"
  done
  stop_client
done
