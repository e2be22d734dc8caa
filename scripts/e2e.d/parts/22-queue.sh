# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e queue" runs it alone.
set -euo pipefail
# --- the Queue tab ----------------------------------------------------------------
# ("queue" runs this part alone.) The one-clinic doctor opens the demo day on
# the Queue tab (the first tab).
# Places on the 1440 x 900 window, given for English; Arabic mirrors them.
q_click() { click "$(at "$1" "$2")" "$3"; }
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
  settle
  "${open[@]}"
  scripted_hold "$method" "$scripted"
  q_click "$lang" "$1" "$2"
  park_pointer
  shot "queue-$look-$name-busy" 0.5
  answered "$user" $((n + 1)) "$method $logged → "
}
q_open_pay() { q_click "$lang" 1326 656; park_pointer; settle; }
# A card's quiet actions: their words differ in width, so each language has its places.
q_refund() { if [ "$lang" = ar ]; then click 126 698; else click 1277 688; fi; }
q_remove() { if [ "$lang" = ar ]; then click 73 595; else click 1350 585; fi; }
q_open_refund() { xdotool mousemove "$(at "$lang" 700)" 640; settle; q_refund; park_pointer; settle; }
q_open_remove() { xdotool mousemove "$(at "$lang" 700)" 545; settle; q_remove; park_pointer; settle; }
for look in ${QUEUE_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=queue-$look
  preset "$user" "$lang" "$dark"
  start_client "$user"
  sign_in 07701234567
  park_pointer
  shot "queue-$look-01-loaded" 2
  # The clinical check-in marker of a card opens the patient's check-in sheet.
  q_click "$lang" 1233 305
  park_pointer
  shot "queue-$look-01-check-in-sheet" 2
  key Escape
  settle
  # The patient search: its dropdown, then a found patient's walk-in dialog;
  # adding them goes on to the clinical check-in and then to the payment.
  q_click "$lang" 560 46
  xdotool type --delay 60 "Farouk"
  park_pointer
  shot "queue-$look-02-search" 2
  q_click "$lang" 560 150
  park_pointer
  shot "queue-$look-03-walk-in-found"
  q_click "$lang" 825 600
  park_pointer
  shot "queue-$look-03-walk-in-check-in" 3
  key Escape
  shot "queue-$look-03-walk-in-pay" 2
  q_click "$lang" 825 630
  park_pointer
  shot "queue-$look-03-walk-in-paid" 2
  # A booking without a patient checks in through the check-in modal.
  q_click "$lang" 1345 448
  park_pointer
  shot "queue-$look-04-check-in" 2
  q_click "$lang" 844 626
  park_pointer
  shot "queue-$look-04-checked-in" 3
  key Escape
  settle
  # Paying for a checked-in visit, with the clinic's default fee.
  q_open_pay
  shot "queue-$look-05-pay"
  q_refused_then_held 05-pay POST "/11/queue/{id}/pay/" "/11/queue/[0-9]*/pay/" q_open_pay -- 825 630
  shot "queue-$look-05-paid" 2
  # Starting a visit moves the card to the doctor's group.
  q_click "$lang" 1333 760
  park_pointer
  shot "queue-$look-06-started" 2
  # Ending the demo patient's open visit, after the question.
  q_click "$lang" 1337 418
  park_pointer
  shot "queue-$look-07-end-visit"
  q_click "$lang" 811 520
  park_pointer
  shot "queue-$look-07-visit-ended" 2
  # A patient whose file cannot be loaded: the failure stays in the question.
  q_click "$lang" 1337 191
  q_click "$lang" 811 520
  park_pointer
  shot "queue-$look-07-end-visit-failed" 2
  key Escape
  settle
  # The first waiting card held, then dragged below the next two.
  xdotool mousemove "$(at "$lang" 700)" 527 mousedown 1
  sleep 0.8
  for y in 560 620 680 740 770; do xdotool mousemove "$(at "$lang" 700)" "$y"; sleep 0.05; done
  shot "queue-$look-08-dragging" 0.3
  xdotool mouseup 1
  park_pointer
  shot "queue-$look-08-dropped" 2
  # A frame from the service renames a card at once.
  control POST '{"clinic": 11, "id": 9005, "full_name": "Ali Jabbar Hadi"}' queue-frame ||
    die "the local service took no queue frame"
  shot "queue-$look-10-frame" 2
  # A paid card's quiet actions after the pointer rests on it; "Refund"
  # gives back the whole payment.
  xdotool mousemove "$(at "$lang" 700)" 640
  shot "queue-$look-09-refund-actions" 1
  q_refund
  park_pointer
  shot "queue-$look-09-refund"
  q_refused_then_held 09-refund POST "/11/queue/{id}/refund/" "/11/queue/[0-9]*/refund/" q_open_refund -- 825 630
  shot "queue-$look-09-refunded" 2
  # "Remove" on the booking above it, after the question.
  xdotool mousemove "$(at "$lang" 700)" 545
  shot "queue-$look-09-remove-actions" 1
  q_remove
  park_pointer
  shot "queue-$look-09-remove"
  q_refused_then_held 09-remove POST "/11/reservations/{id}/cancel/" "/11/reservations/[0-9]*/cancel/" q_open_remove -- 810 525
  shot "queue-$look-09-removed" 2
  # The clinic withdrawn: the access dialog over the rebuilt shell, whose
  # queue, with no clinic chosen now, shows its error view; then the clinic
  # picker.
  control POST '{"clinic": 11}' queue-withdraw || die "the local service withdrew nothing"
  shot "queue-$look-11-access-changed" 2
  click 720 497
  shot "queue-$look-12-picker" 2
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
  # A clinic whose day is empty (the Erbil polyclinic, third in the picker).
  start_client "$user"
  sign_in 07709876543
  choose_clinic Down Down Down
  park_pointer
  shot "queue-$look-13-empty" 2
  stop_client
  # The end of the day's list after the later page, the completed group, and
  # a waiting card's "View visit".
  start_client "$user"
  sign_in 07701234567
  xdotool mousemove 800 500 click --repeat 40 5
  settle 2
  xdotool mousemove 800 500 click --repeat 40 5
  park_pointer
  shot "queue-$look-14-end-of-day" 2
  # The completed group opens under its header.
  q_click "$lang" 368 844
  park_pointer
  shot "queue-$look-15-completed" 2
  # "View visit" on a waiting card opens the patient's visits above the queue.
  q_click "$lang" 1224 248
  park_pointer
  shot "queue-$look-16-view-visit" 3
  stop_client
done
