# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e queue" runs it alone.
set -euo pipefail
e2e_tree=1
# --- the Queue tab ----------------------------------------------------------------
# ("queue" runs this part alone.) The one-clinic doctor opens the demo day on
# the Queue tab (the first tab); each step finds its control by role and name
# and waits for what it did, on the screen and at the local service.
# The demo patient whose visit is open, with the doctor; two bookings
# without a patient, whose numbers are a known patient's and nobody's.
q_patient="أحمد كريم العبيدي"
q_known="Ahmed Kareem"
q_unknown="Zainab Ali"
# The known patient of that number.
q_match="Zainab Kareem"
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
# q_card <name>: the card of that patient (its name reads its number, the
# patient's name and their phone).
q_card() { echo "~^\\S+ $1 [0-9٠-٩+]"; }
# q_refused_then_held <name> <dialog> <confirm> <method> <scripted path> <request pattern> <open...>:
# the dialog, opened by the open command, is confirmed against a failing
# answer (it stays, with its message), closed and opened again, and
# confirmed against a held one (its button busy); the held answer then comes
# and the dialog closes.
q_refused_then_held() {
  local name=$1 dialog=$2 confirm=$3 method=$4 scripted=$5 pattern=$6 n
  shift 6
  n=$(count_requests "$method" "$pattern")
  scripted_failure "$method" "$scripted"
  press button "$confirm" --in dialog "$dialog"
  expect_more_requests "$n" "the refused $name" "$method" "$pattern"
  see any "$(q_failure_text)" --in dialog "$dialog"
  park_pointer
  shot "queue-$look-$name-failed"
  key Escape
  unseen dialog "$dialog"
  "$@"
  scripted_hold "$method" "$scripted"
  press button "$confirm" --in dialog "$dialog"
  expect_more_requests $((n + 1)) "the held $name" "$method" "$pattern"
  unseen button "$confirm" --in dialog "$dialog" --timeout 3
  park_pointer
  shot "queue-$look-$name-busy" 0
  unseen dialog "$dialog" --timeout 20
}
# The message a refused request shows (the service answers SERVER_ERROR).
q_failure_text() { echo @failures.failureKindOther; }
# q_open <dialog> <button> <patient>: the card's button opens the dialog.
q_open() { press button "$2" --in item "$(q_card "$3")"; see dialog "$1"; }
q_reopen_refund() {
  q_hover "Ahmed Kareem"
  q_open @queue.queueRefundTitle @queue.queueCardRefund "Ahmed Kareem"
}
q_reopen_remove() {
  q_hover "Mustafa Hadi"
  q_open @queue.queueRemoveTitle @queue.queueRemove "Mustafa Hadi"
}
# q_below <patient> <other>: the first card stands below the other.
q_below() {
  local a b
  a=$(centre_of item "$(q_card "$1")") b=$(centre_of item "$(q_card "$2")")
  [ "${a#* }" -gt "${b#* }" ]
}
# q_scroll_to <role> <name>: the wheel over the list, below the header,
# until the control stands whole in the window (the tree cannot scroll).
q_scroll_to() {
  local i x y w h
  for i in $(seq 40); do
    read -r x y w h <<<"$(ui find "$1" "$2")"
    [ "$((y + h))" -gt 890 ] || return 0
    xdotool mousemove $((x + w / 2)) 500 click --repeat 5 5
    sleep 0.1
  done
  screen_failed "$1 \"$2\" did not scroll into view"
}
# q_leftmost <role> <name> [options]: which of the matching controls (from
# 1, in reading order) stands leftmost.
q_leftmost() {
  local n best=1 least=100000 x rest
  for n in $(seq "$(screen count "$@")"); do
    read -r x rest <<<"$(ui find "$@" --nth "$n")"
    [ "$x" -ge "$least" ] || { least=$x best=$n; }
  done
  echo "$best"
}
# q_hover <patient>: the pointer rests on the card, which shows its quiet actions.
q_hover() {
  local at
  at=$(centre_of item "$(q_card "$1")")
  xdotool mousemove ${at% *} ${at#* }
}
for look in ${QUEUE_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=queue-$look
  stage=Check-in
  [ "$lang" = ar ] && stage=الاستقبال
  preset "$user" "$lang" "$dark"
  start_client "$user"
  sign_in 07701234567
  see_shell
  see item "$(q_card "$q_patient")" --timeout 20
  see item "$(q_card "Noor Hussein")"
  park_pointer
  shot "queue-$look-01-loaded"
  # The clinical check-in marker of a card opens the patient's check-in sheet.
  press button "$stage" --in item "$(q_card "$q_patient")"
  see dialog @clinical.clinicalRecordTitle
  shot "queue-$look-01-check-in-sheet"
  key Escape
  unseen dialog @clinical.clinicalRecordTitle
  # The patient search: its dropdown, then a found patient's walk-in dialog;
  # adding them goes on to the clinical check-in and then to the payment.
  searched=$(count_requests GET '/11/patients/search/')
  type_into field @queue.queueSearchHint "Farouk"
  expect_more_requests "$searched" "the search" GET '/11/patients/search/'
  see label "Omar Farouk"
  park_pointer
  shot "queue-$look-02-search"
  press label "Omar Farouk"
  see dialog @queue.queueNewPatientTitle
  see field '*' --text "Omar Farouk" --in dialog @queue.queueNewPatientTitle
  see button @queue.queueAddToQueue --in dialog @queue.queueNewPatientTitle
  shot "queue-$look-03-walk-in-found"
  # Refused by the service: the message stands in the dialog, still filled.
  booked=$(count_requests POST '^/api/11/reservations/$')
  scripted_failure POST "/{clinicId}/reservations/"
  press button @queue.queueAddToQueue --in dialog @queue.queueNewPatientTitle
  expect_more_requests "$booked" "the refused walk-in" POST '^/api/11/reservations/$'
  see any "$(q_failure_text)" --in dialog @queue.queueNewPatientTitle
  see field '*' --text "Omar Farouk" --in dialog @queue.queueNewPatientTitle
  park_pointer
  shot "queue-$look-03-walk-in-failed"
  # Held: the busy button, until the booking comes.
  scripted_hold POST "/{clinicId}/reservations/"
  press button @queue.queueAddToQueue --in dialog @queue.queueNewPatientTitle
  expect_more_requests $((booked + 1)) "the walk-in again" POST '^/api/11/reservations/$'
  unseen button @queue.queueAddToQueue --in dialog @queue.queueNewPatientTitle --timeout 3
  park_pointer
  shot "queue-$look-03-walk-in-busy" 0
  expect_request "the walk-in's arrival" POST '^/api/11/reservations/[0-9]+/arrive/$'
  see dialog @clinical.clinicalRecordTitle --timeout 20
  shot "queue-$look-03-walk-in-check-in"
  key Escape
  see dialog @queue.queuePayTitle
  see label "Omar Farouk" --in dialog @queue.queuePayTitle
  shot "queue-$look-03-walk-in-pay"
  paid=$(count_requests POST '/11/queue/[0-9]+/pay/$')
  press button @queue.queueConfirmPayment --in dialog @queue.queuePayTitle
  expect_more_requests "$paid" "the walk-in's payment" POST '/11/queue/[0-9]+/pay/$'
  unseen dialog @queue.queuePayTitle
  see any @queue.queueCardPaid --in item "$(q_card "Omar Farouk")"
  shot "queue-$look-03-walk-in-paid"
  # A booking without a patient checks in through the check-in modal: its
  # number is a known patient's; "None of these" registers a new one.
  searched=$(count_requests GET '/11/patients/search/')
  press button @queue.queueCardArrive --in item "$(q_card "$q_known")"
  expect_more_requests "$searched" "the arrival's search" GET '/11/patients/search/'
  see dialog @queue.queueArriveMatchesTitle
  see button @queue.queueArriveNoneOfThese --in dialog @queue.queueArriveMatchesTitle
  park_pointer
  shot "queue-$look-04-check-in"
  press button @queue.queueArriveNoneOfThese --in dialog @queue.queueArriveMatchesTitle
  see dialog @queue.queueArriveFormTitle
  see button @queue.queueConfirmArrival --in dialog @queue.queueArriveFormTitle
  park_pointer
  shot "queue-$look-04-check-in-form"
  press button @queue.queueConfirmArrival --in dialog @queue.queueArriveFormTitle
  expect_request "the new patient" POST '^/api/11/patients/$'
  expect_request "the arrival" POST '^/api/11/reservations/[0-9]+/arrive/$'
  see dialog @clinical.clinicalRecordTitle --timeout 20
  park_pointer
  shot "queue-$look-04-checked-in"
  key Escape
  unseen dialog @clinical.clinicalRecordTitle
  # Paying for a checked-in visit, with the clinic's default fee.
  q_open @queue.queuePayTitle @queue.queuePayTitle "Ahmed Kareem"
  park_pointer
  shot "queue-$look-05-pay"
  q_refused_then_held 05-pay @queue.queuePayTitle @queue.queueConfirmPayment POST "/11/queue/{id}/pay/" \
    '/11/queue/[0-9]+/pay/$' q_open @queue.queuePayTitle @queue.queuePayTitle "Ahmed Kareem"
  see any @queue.queueCardPaid --in item "$(q_card "Ahmed Kareem")"
  shot "queue-$look-05-paid"
  # Starting a visit moves the card to the doctor's group.
  called=$(count_requests POST '/11/queue/[0-9]+/call/$')
  press button @queue.queueCardStartVisit --in item "$(q_card "Noor Hussein")"
  expect_more_requests "$called" "the call" POST '/11/queue/[0-9]+/call/$'
  see button @queue.queueCardEndVisit --in item "$(q_card "Noor Hussein")"
  park_pointer
  shot "queue-$look-06-started"
  # Ending the demo patient's open visit, after the question.
  q_open @design_system.endVisitTitle @queue.queueCardEndVisit "$q_patient"
  park_pointer
  shot "queue-$look-07-end-visit"
  closed=$(count_requests POST '/11/patients/[0-9]+/visits/[0-9]+/close/$')
  press button @design_system.endVisitTitle --in dialog @design_system.endVisitTitle
  expect_more_requests "$closed" "the visit's end" POST '/11/patients/[0-9]+/visits/[0-9]+/close/$'
  unseen dialog @design_system.endVisitTitle
  unseen button @queue.queueCardEndVisit --in item "$(q_card "$q_patient")"
  shot "queue-$look-07-visit-ended"
  # A patient whose file cannot be loaded: the failure stays in the question.
  q_open @design_system.endVisitTitle @queue.queueCardEndVisit "Noor Hussein"
  profiles=$(count_requests GET '/11/patients/[0-9]+/profile/$')
  scripted_failure GET "/{clinicId}/patients/{patientId}/profile/"
  press button @design_system.endVisitTitle --in dialog @design_system.endVisitTitle
  expect_more_requests "$profiles" "the refused file" GET '/11/patients/[0-9]+/profile/$'
  see any "$(q_failure_text)" --in dialog @design_system.endVisitTitle
  park_pointer
  shot "queue-$look-07-end-visit-failed"
  key Escape
  unseen dialog @design_system.endVisitTitle
  # The first waiting card held, then dragged below the next two: a gesture
  # the tree has no action for, from the cards' found places.
  card=$(ui find item "$(q_card "$q_unknown")")
  read -r left top width height <<<"$card"
  from=$(centre_of item "$(q_card "$q_unknown")")
  to=$(centre_of item "$(q_card "Huda Salman")")
  tally coords
  xdotool mousemove ${from% *} ${from#* } mousedown 1
  # Held until it lifts (its copy, a little larger, reaches past the card's
  # start edge): a move before that would end the hold on a slow machine.
  lifted=$((left - 8))
  [ "$lang" = ar ] && lifted=$((left + width + 2))
  expect_shown "the held card lifted ($look)" en "$(tone ffffff 191f24)" "$lifted" $((${from#* } + 13)) 6 20 60
  for dy in 5 10 15 20 22; do xdotool mousemove ${from% *} $((${to#* } + dy)); sleep 0.05; done
  shot "queue-$look-08-dragging" 0
  reordered=$(count_requests POST '^/api/11/queue/reorder/$')
  xdotool mouseup 1
  expect_more_requests "$reordered" "the new order" POST '^/api/11/queue/reorder/$'
  park_pointer
  # The dropped card now stands below the one it passed.
  tally screen
  wait_for 10 q_below "$q_unknown" "Huda Salman" || screen_failed "the dropped card did not move below Huda Salman"
  shot "queue-$look-08-dropped"
  # A frame from the service renames a card at once.
  renamed=$(control_answer POST '{"clinic": 11}' queue-day |
    python3 -c 'import json, sys; print([e["full_name"] for e in json.load(sys.stdin) if e["id"] == 9005][0])')
  see item "$(q_card "$renamed")"
  control POST '{"clinic": 11, "id": 9005, "full_name": "Ali Jabbar Hadi"}' queue-frame ||
    die "the local service took no queue frame"
  see item "$(q_card "Ali Jabbar Hadi")"
  unseen item "$(q_card "$renamed")"
  shot "queue-$look-10-frame"
  # A paid card's quiet actions after the pointer rests on it; "Refund"
  # gives back the whole payment.
  q_hover "Ahmed Kareem"
  see button @queue.queueCardRefund --in item "$(q_card "Ahmed Kareem")"
  shot "queue-$look-09-refund-actions"
  press button @queue.queueCardRefund --in item "$(q_card "Ahmed Kareem")"
  see dialog @queue.queueRefundTitle
  park_pointer
  shot "queue-$look-09-refund"
  q_refused_then_held 09-refund @queue.queueRefundTitle @queue.queueConfirmRefund POST "/11/queue/{id}/refund/" \
    '/11/queue/[0-9]+/refund/$' q_reopen_refund
  see any "~^$(say @queue.queueCardRefunded --rx)" --in item "$(q_card "Ahmed Kareem")"
  shot "queue-$look-09-refunded"
  # "Remove" on a booking, after the question.
  q_hover "Mustafa Hadi"
  see button @queue.queueRemove --in item "$(q_card "Mustafa Hadi")"
  shot "queue-$look-09-remove-actions"
  press button @queue.queueRemove --in item "$(q_card "Mustafa Hadi")"
  see dialog @queue.queueRemoveTitle
  park_pointer
  shot "queue-$look-09-remove"
  q_refused_then_held 09-remove @queue.queueRemoveTitle @queue.queueRemove POST "/11/reservations/{id}/cancel/" \
    '/11/reservations/[0-9]+/cancel/$' q_reopen_remove
  unseen item "$(q_card "Mustafa Hadi")"
  shot "queue-$look-09-removed"
  # The Payments tab asks for today after the payment and the refund, and
  # counts both.
  today=$(date +%F)
  summaries=$(count_requests GET '^/api/11/payment/summary/$')
  press any @shell.shellTabPayments
  expect_more_requests "$summaries" "today's payments" GET '^/api/11/payment/summary/$'
  unseen item "$(q_card "Ahmed Kareem")"
  tally service
  requests_log | python3 -c '
import json, re, sys
log = json.load(sys.stdin)
at = lambda m, p: [i for i, r in enumerate(log) if r["method"] == m and re.search(p, r["path"])]
pays, refunds = at("POST", "/11/queue/[0-9]+/pay/$"), at("POST", "/11/queue/[0-9]+/refund/$")
summary = [i for i in at("GET", "/11/payment/summary/$") if log[i]["query"] == "date=" + sys.argv[1]]
if not pays or not refunds or not summary or summary[-1] < max(pays[-1], refunds[-1]):
    sys.exit("no summary of today after the payment and the refund")' "$today" || die "queue $look: the Payments tab did not ask after the payment and the refund"
  park_pointer
  shot "queue-$look-09-payments"
  press any @shell.shellTabQueue
  see item "$(q_card "Ahmed Kareem")"
  # The clinic withdrawn: the access dialog over the rebuilt shell, then the
  # clinic picker.
  control POST '{"clinic": 11}' queue-withdraw || die "the local service withdrew nothing"
  expect_log "$user" "\[WS\] closed code=4003"
  see dialog @queue.queueAccessChangedTitle --timeout 20
  see label @queue.queueAccessChangedText --in dialog @queue.queueAccessChangedTitle
  shot "queue-$look-11-access-changed"
  press button @queue.queueChooseClinic --in dialog @queue.queueAccessChangedTitle
  see label @account.clinicPickerTitle
  shot "queue-$look-12-picker"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
  # A clinic whose day is empty (the Erbil polyclinic, third in the picker).
  start_client "$user"
  sign_in 07709876543
  choose_clinic "Erbil Polyclinic"
  expect_request "the empty day" GET '^/api/23/queue/$'
  see label @queue.queueEmptyTitle
  shot "queue-$look-13-empty"
  stop_client
  # The end of the day's list and the completed group (a card's "View visit"
  # is the visit part's).
  start_client "$user"
  sign_in 07701234567
  see_shell
  see label @queue.queueCompletedToday --timeout 20
  q_scroll_to label @queue.queueCompletedToday
  unseen item "~ Maryam Qasim " --timeout 0
  park_pointer
  shot "queue-$look-14-end-of-day"
  # The completed group opens under its header.
  press label @queue.queueCompletedToday
  see item "~ Maryam Qasim "
  q_scroll_to item "~ Maryam Qasim "
  park_pointer
  shot "queue-$look-15-completed"
  stop_client
  # The check-in modal step by step, and the record sheet after it, in a
  # clinic whose check-in takes the date of birth, the weight and the blood
  # pressure.
  start_client "$user"
  control POST "$q_blueprint" blueprint || die "the local service took no blueprint"
  sign_in 07701234567
  see item "$(q_card "$q_unknown")" --timeout 20
  # A booking whose number no patient has: the search fails (the error
  # step), then Retry, held, checks (the checking step) and finds nobody
  # (the details form with its notice).
  searched=$(count_requests GET '/11/patients/search/$')
  scripted_failure GET "/{clinicId}/patients/search/"
  press button @queue.queueCardArrive --in item "$(q_card "$q_unknown")"
  expect_more_requests "$searched" "the failed search" GET '/11/patients/search/$'
  see dialog @queue.queueArriveErrorTitle
  see button @queue.queueRetry --in dialog @queue.queueArriveErrorTitle
  park_pointer
  shot "queue-$look-20-check-in-error"
  scripted_hold GET "/{clinicId}/patients/search/" 3000
  press button @queue.queueRetry --in dialog @queue.queueArriveErrorTitle
  expect_more_requests $((searched + 1)) "the search again" GET '/11/patients/search/$'
  see dialog @queue.queueArriveCheckingTitle
  park_pointer
  shot "queue-$look-21-check-in-checking" 0
  see dialog @queue.queueArriveFormTitle --timeout 20
  see label @queue.queueArriveNoMatchNotice --in dialog @queue.queueArriveFormTitle
  shot "queue-$look-22-check-in-notice"
  press button @queue.queueCancel --in dialog @queue.queueArriveFormTitle
  unseen dialog @queue.queueArriveFormTitle
  # A booking whose number is a known patient's: picked, with the link held
  # (its ring), then checked in; the check-in sheet follows.
  searched=$(count_requests GET '/11/patients/search/$')
  press button @queue.queueCardArrive --in item "$(q_card "$q_known")"
  expect_more_requests "$searched" "the arrival's search" GET '/11/patients/search/$'
  see dialog @queue.queueArriveMatchesTitle
  park_pointer
  shot "queue-$look-23-check-in-matches"
  scripted_hold PATCH "/{clinicId}/reservations/{id}/patient/" 3000
  press button "~^$q_match " --in dialog @queue.queueArriveMatchesTitle
  expect_request "the link" PATCH '^/api/11/reservations/[0-9]+/patient/$'
  park_pointer
  see dialog @queue.queueArriveMatchesTitle
  shot "queue-$look-24-check-in-linking" 0
  expect_request "the arrival" POST '^/api/11/reservations/[0-9]+/arrive/$'
  see dialog @clinical.clinicalRecordTitle --timeout 20
  shot "queue-$look-25-sheet"
  # A date of birth, a weight out of range and a blood pressure: Save keeps
  # them all and shows the weight's message.
  if [ "$lang" = ar ]; then
    dob=١٩٩٠٠٥١٤ bad=٩٠٠ good=٧٢ sys=١٢٠ dia=٨٠
    q_dob="تاريخ الميلاد (من وثيقة)" q_weight="الوزن" q_sys="الضغط الانقباضي" q_dia="الضغط الانبساطي"
    q_weight_error="~^الوزن يجب أن يكون"
  else
    dob=19900514 bad=900 good=72 sys=120 dia=80
    q_dob="Date of birth (from a document)" q_weight=Weight q_sys="Systolic BP" q_dia="Diastolic BP"
    q_weight_error="~^Weight must be"
  fi
  sheet=@clinical.clinicalRecordTitle
  # The date's segments run year, month, day from the left in both
  # languages: the keys go to the leftmost, which moves on by itself.
  type_into field "$q_dob" "$dob" --in dialog "$sheet" --nth "$(q_leftmost field "$q_dob" --in dialog "$sheet")"
  see field "$q_dob" --text "~^(1990|١٩٩٠)$" --in dialog "$sheet"
  type_into field "$q_weight" "$bad" --in dialog "$sheet"
  see field "$q_weight" --text "$bad" --in dialog "$sheet"
  type_into field "$q_sys" "$sys" --in dialog "$sheet"
  see field "$q_sys" --text "$sys" --in dialog "$sheet"
  type_into field "$q_dia" "$dia" --in dialog "$sheet"
  see field "$q_dia" --text "$dia" --in dialog "$sheet"
  press button @clinical.clinicalRecordSave --in dialog "$sheet"
  see label "$q_weight_error" --in dialog "$sheet"
  see field "$q_sys" --text "$sys" --in dialog "$sheet"
  park_pointer
  shot "queue-$look-26-sheet-invalid"
  tally service
  [ "$(count_requests POST '/11/patients/[0-9]+/data-entry-events/$')" -eq 0 ] ||
    die "queue $look: the sheet recorded readings beside an invalid one"
  # The weight mended: saved, with the sheet's toast, and every reading at the service.
  ui focus field "$q_weight" --in dialog "$sheet"
  key ctrl+a BackSpace
  type_into field "$q_weight" "$good" --in dialog "$sheet"
  see field "$q_weight" --text "$good" --in dialog "$sheet"
  press button @clinical.clinicalRecordSave --in dialog "$sheet"
  # The sheet's toast draws no control of its own in the tree: its colour.
  expect_shown "the toast Clinical data saved ($look)" "$lang" 2e9e6b 440 60 560 120 800
  unseen dialog "$sheet" --timeout 20
  park_pointer
  shot "queue-$look-27-sheet-saved" 0
  for reading in '"dob_documented_v1".*"date": "1990-05-14"' '"weight_v1".*"value": \{"kg": 72(\.0)?\}' \
                 '"systolic_bp_v1".*"value": \{"mmhg": 120\}' '"diastolic_bp_v1".*"value": \{"mmhg": 80\}'; do
    expect_request "the reading $reading" POST '/11/patients/[0-9]+/data-entry-events/$' "$reading"
  done
  stop_client
done
