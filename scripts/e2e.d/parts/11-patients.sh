# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e patients" runs it alone.
set -euo pipefail
# --- the Patients tab -----------------------------------------------------------
# The one-clinic doctor's 45 demo patients, 20 a page: scrolled until more
# load, sorted by "Age: oldest first", searched by a phone typed in
# Arabic-Indic digits and by a name, left with Escape; the edit form over the
# list (a name corrected, a one-letter name, the country list, a duplicate
# phone); a patient file opened and left. The window does not go below 960
# wide, so the narrowest card and the form as a bottom sheet show only in the
# offscreen pictures of the tests. Places on the 1440 x 900 window, given for
# English (the page starts right of the 248-wide sidebar, the list leaves 12
# for its scroll bar); Arabic mirrors them.
pat_click() { click "$(at "$1" "$2")" "$3"; }
pat_tab() { click "$(sidebar_x "$1" 95)" $((107 + 44 * 2)); settle 2; }
# How many list pages of clinic 11 the service was asked for.
pat_pages() {
  requests_log | { grep -o '"path":"/api/11/patients/","query":"[^"]*' || true; } | wc -l
}
for look in ${PAT_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=pat-$look
  preset "$user" "$lang" "$dark"
  start_client "$user"
  sign_in 07701234567
  park_pointer
  pat_tab "$lang"
  shot "patients-$look-01-list" 2
  # Scrolling on asks for the next pages.
  before=$(pat_pages)
  for _ in 1 2 3 4; do xdotool mousemove 800 600 click --repeat 20 5; settle 0.7; done
  [ "$(pat_pages)" -gt "$before" ] || die "scrolling to the end asked for no further page"
  shot "patients-$look-02-more"
  xdotool mousemove 800 600 click --repeat 80 4
  settle
  # The sort menu, then the oldest first.
  pat_click "$lang" 1360 109
  shot "patients-$look-03-sort-menu"
  pat_click "$lang" 1290 405
  park_pointer
  shot "patients-$look-04-oldest-first" 2
  # Search mode: the hint, a phone in Arabic-Indic digits, then a name.
  pat_click "$lang" 700 109
  shot "patients-$look-05-search-hint"
  for d in ٢ ٨ ٧ ١ ٨; do xdotool type --delay 80 "$d"; done
  shot "patients-$look-06-search-phone" 2
  key ctrl+a BackSpace
  xdotool type --delay 60 "Zainab"
  shot "patients-$look-07-search-name" 2
  key Escape
  park_pointer
  shot "patients-$look-08-left-search"
  # The first row's edit form: the name corrected and saved (the toast), a
  # one-letter name refused, the country list, another patient's phone
  # refused by the service. The form stands in the middle of the window.
  pat_edit() { pat_click "$lang" 1368 189; settle; }
  pat_name() { click 720 368; key ctrl+a; xdotool type --delay 40 "$1"; }
  pat_save() { pat_click "$lang" 820 598; }
  pat_edit
  shot "patients-$look-09-edit"
  pat_name "Karrar Haider Jassim"
  pat_save
  shot "patients-$look-10-saved" 0.5
  pat_edit
  pat_name "K"
  pat_save
  shot "patients-$look-11-one-letter"
  key Escape
  settle
  # The phone row keeps its left-to-right order in Arabic too.
  pat_edit
  click 777 452
  key ctrl+a
  xdotool type --delay 40 07728948470
  pat_save
  shot "patients-$look-12-duplicate-phone" 1.5
  key Escape
  settle
  # Another country (the row of the filtered list) and its number, saved:
  # the row shows the number in full, the toast names the patient.
  pat_edit
  click 575 452
  settle
  xdotool type --delay 60 "Jordan"
  shot "patients-$look-13-countries"
  click 720 397
  settle
  click 777 452
  key ctrl+a
  xdotool type --delay 40 791234567
  pat_save
  shot "patients-$look-14-new-country" 0.5
  wait_for 10 has_request '"phone":"+962791234567"' || die "the number in the country picked was not saved"
  # The first row's patient file, then back to the list.
  pat_click "$lang" 1184 189
  shot "patients-$look-15-patient-file" 3
  key Escape
  park_pointer
  shot "patients-$look-16-back" 2
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
