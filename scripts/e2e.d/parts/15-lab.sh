# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e lab" runs it alone.
set -euo pipefail
# --- the Lab tab ------------------------------------------------------------------
# Demo patient 1102 has lab referrals in its three visits, one with results (a
# note, a picture and a PDF); its visit page opens straight from the
# environment, and the Lab tab is one click away.
open_patient() {
  start_client "$1" ORVESSA_OPEN_ROUTE=/patient-visits/$2
  [ -n "${3:-}" ] && fake_post scripts "$3"
  sign_in 07701234567
  route_opened "$1" "/patient-visits/$2"
}
# Places in the 1440 x 900 window, measured in English; mirrored in Arabic.
lx() { if [ "$1" = ar ]; then echo $((1440 - $2)); else echo "$2"; fi; }
LAB_TAB_X=${LAB_TAB_X:-684}
LAB_TAB_Y=${LAB_TAB_Y:-87}
# lab_wait <what> <method> <path pattern> [body pattern]: the service has had
# one more such request than before the step (lab_before).
lab_before() { lab_seen=$(count_requests "$@"); }
lab_wait() {
  local what=$1
  shift
  wait_for 20 requests_over "$lab_seen" "$@" || die "lab $look: $what: no request $*"
}
# From the Queue tab, as the doctor goes: patient 1101 (with the doctor, no
# lab referrals) checked in on its card, then its "View visit"; the Lab tab
# shows the composer at once. A lab is added in its dialog and chosen at once
# (the service's next lab is 303, the demo clinic's two being 301 and 302),
# a catalogue test ordered from it; then, with a test of Central Lab ticked,
# the new lab's chip asks "Switch lab?", and switching shows its menu.
lab_from_queue() {
  local menus
  start_client "$user"
  sign_in 07701234567
  park_pointer
  lab_before POST '^/api/11/patients/1101/data-entry-events/$'
  visit_check_in "أحمد كريم العبيدي" 40 "lab-$look-14-check-in"
  lab_wait "the check-in" POST '^/api/11/patients/1101/data-entry-events/$'
  press button @queue.queueCardViewVisit --in item "~أحمد كريم العبيدي"
  expect_log "$user" "push /active-visit/[0-9]* (from /)"
  see label "أحمد كريم العبيدي"
  park_pointer
  lab_before GET '^/api/11/patients/1101/lab-referrals/$'
  click "$(lx "$lang" "$LAB_TAB_X")" "$LAB_TAB_Y"
  lab_wait "the Lab tab" GET '^/api/11/patients/1101/lab-referrals/$'
  shot "lab-$look-15-from-queue" 2
  # The new lab: its name, its number (the country chip keeps Iraq).
  click "$(lx "$lang" 1075)" 251
  shot "lab-$look-16-add-lab"
  click "$(lx "$lang" 720)" 413
  if [ "$lang" = ar ]; then xdotool type --delay 60 "مختبر الرافدين"; else xdotool type --delay 40 "Rafidain Lab"; fi
  # The number's row reads left to right in both languages.
  click 776 487
  xdotool type --delay 40 7712345678
  shot "lab-$look-16-add-lab-filled" 0.5
  lab_before POST '^/api/11/labs/$' '"phone": "\+9647712345678"'
  menus=$(count_requests GET '^/api/11/labs/303/tests/$')
  click "$(lx "$lang" 841)" 539
  lab_wait "the new lab" POST '^/api/11/labs/$' '"phone": "\+9647712345678"'
  lab_seen=$menus
  lab_wait "the new lab's menu" GET '^/api/11/labs/303/tests/$'
  park_pointer
  shot "lab-$look-17-new-lab" 2
  # Its menu is empty (the rows under it stand higher): a catalogue test, then the referral.
  click "$(lx "$lang" 674)" 364
  xdotool type --delay 40 "ferritin"
  wait_for 20 has_request '"path":"/api/lab-tests/"' || die "lab $look: the catalogue was not searched"
  shot "lab-$look-18-search" 2
  lab_before POST '^/api/11/labs/303/tests/[0-9]+/$'
  click "$(lx "$lang" 674)" 413
  lab_wait "the picked test joining the new lab" POST '^/api/11/labs/303/tests/[0-9]+/$'
  park_pointer
  shot "lab-$look-18-picked" 2
  lab_before POST '^/api/11/lab-referrals/$' '(?=.*"lab_id": 303\b)(?=.*"lab_test_id": 512\b)'
  click "$(lx "$lang" 725)" 622
  lab_wait "the tests ordered from the new lab" POST '^/api/11/lab-referrals/$' '(?=.*"lab_id": 303\b)(?=.*"lab_test_id": 512\b)'
  park_pointer
  shot "lab-$look-19-ordered" 2
  # The composer again: Central Lab (now second) and one of its tests ticked.
  click "$(lx "$lang" 726)" 163
  settle 2
  lab_before GET '^/api/11/labs/301/tests/$'
  click "$(lx "$lang" 517)" 251
  lab_wait "Central Lab's menu" GET '^/api/11/labs/301/tests/$'
  settle 2
  click "$(lx "$lang" 409)" 336
  shot "lab-$look-20-central-ticked" 1
  click "$(lx "$lang" 387)" 251
  shot "lab-$look-21-switch-lab"
  lab_before GET '^/api/11/labs/303/tests/$'
  click "$(lx "$lang" 811)" 521
  lab_wait "the switched lab's menu" GET '^/api/11/labs/303/tests/$'
  park_pointer
  shot "lab-$look-22-switched" 2
  stop_client
}
for look in ${LAB_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=lab-$look
  preset "$user" "$lang" "$dark"
  open_patient "$user" 1102
  shot "lab-$look-0-visit"
  click "$(lx "$lang" "$LAB_TAB_X")" "$LAB_TAB_Y"
  # The groups come in one after another, 70 ms apart.
  shot "lab-$look-1-list-entering" 0.1
  shot "lab-$look-2-list"
  # The follow-up's card with its results.
  click "$(lx "$lang" 726)" 560
  shot "lab-$look-3-expanded"
  # The picture opens in the viewer; the PDF outside, with a fresh link.
  click "$(lx "$lang" 409)" 738
  settle 2
  xdotool mousemove 700 450
  shot "lab-$look-4-viewer" 2
  key Escape
  settle
  rm -f "$work/opened"
  click "$(lx "$lang" 406)" 790
  wait_for 10 grep -q "lab-files" "$work/opened" || die "the PDF result was not handed to the desktop"
  # The card of this visit, opened, then its Cancel.
  click "$(lx "$lang" 726)" 342
  shot "lab-$look-5-this-visit-expanded"
  click "$(lx "$lang" 1099)" 502
  shot "lab-$look-6-cancel-confirm"
  key Escape
  settle
  # The composer, opened from the button above the list.
  click "$(lx "$lang" 726)" 163
  shot "lab-$look-7-composer"
  click "$(lx "$lang" 387)" 251
  shot "lab-$look-8-composer-lab"
  # Add lab without unsaved work opens its dialog at once.
  click "$(lx "$lang" 1075)" 251
  shot "lab-$look-9-add-lab"
  # Its messages appear on the first "Add lab".
  click "$(lx "$lang" 841)" 539
  shot "lab-$look-9-add-lab-messages"
  key Escape
  settle
  # Two tests of the menu, a catalogue search, a picked result and notes.
  click "$(lx "$lang" 409)" 336
  click "$(lx "$lang" 796)" 336
  click "$(lx "$lang" 674)" 419
  xdotool type --delay 40 "vitamin"
  shot "lab-$look-10-search" 2
  click "$(lx "$lang" 674)" 468
  settle 2
  click "$(lx "$lang" 726)" 584
  xdotool type --delay 20 "Fasting sample, please."
  # Another lab with unsaved work asks first; Escape keeps editing.
  click "$(lx "$lang" 545)" 251
  shot "lab-$look-11-switch"
  key Escape
  settle
  click "$(lx "$lang" 725)" 657
  shot "lab-$look-12-sent" 1.5
  stop_client
  # A patient with an open visit and no lab referrals, in a clinic whose labs are gone: the
  # composer at once, with its empty lab row.
  open_patient "$user" 1101 '{"method": "GET", "path": "/11/labs/", "status": 200, "body": [], "times": 0}'
  click "$(lx "$lang" "$LAB_TAB_X")" "$LAB_TAB_Y"
  shot "lab-$look-13-composer-no-labs"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
for look in ${LAB_QUEUE_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=lab-queue-$look
  preset "$user" "$lang" "$dark"
  lab_from_queue
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
