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
