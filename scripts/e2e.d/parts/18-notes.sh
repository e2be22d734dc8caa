# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e notes" runs it alone.
set -euo pipefail
# --- the visit note editor ----------------------------------------------------------
# Demo patient 1101's open visit on its Visit Note tab: a typed note starts at
# the page's start edge (an Arabic line in the Arabic looks, an English one in
# every look); it is saved, edited, deleted after the question and written
# again, each checked at the local service. Patient 1102's open visit carries
# another doctor's note: shown read only, with its delete button.
notes_url='^/api/11/patients/1101/visits/[0-9]+/notes/'
n_click() { click "$(at "$lang" "$1")" "$2"; }
notes_tab() { n_click 462 87; park_pointer; }
note_save() { n_click "$NOTE_SAVE_X" "$NOTE_SAVE_Y"; park_pointer; }
# note_sent <what> <method> <path pattern> <count> [body pattern]: that many by now
note_sent() {
  wait_for 20 requests_over $(($4 - 1)) "$2" "$3" ${5:+"$5"} ||
    die "notes $look: $1: the service had fewer than $4 $2 $3 ${5:+with $5}"
}
NOTE_SAVE_X=${NOTE_SAVE_X:-1113} NOTE_SAVE_Y=${NOTE_SAVE_Y:-375}
NOTE_BIN_X=${NOTE_BIN_X:-1042} NOTE_BIN_Y=${NOTE_BIN_Y:-374}
NOTE_DELETE_X=${NOTE_DELETE_X:-804} NOTE_DELETE_Y=${NOTE_DELETE_Y:-522}
for look in ${NOTES_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=notes-$look
  preset "$user" "$lang" "$dark"
  open_visit "$user"
  settle 2
  notes_tab
  shot "notes-$look-1-tab" 1
  n_click 700 200
  if [ "$lang" = ar ]; then
    xdotool type --delay 60 "ألم في الحلق منذ ثلاثة أيام"
    shot "notes-$look-2-arabic" 0.5
    key ctrl+a BackSpace
  fi
  xdotool type --delay 40 "Sore throat, 3 days."
  shot "notes-$look-3-english" 0.5
  note_save
  note_sent "the new note" POST "${notes_url}\$" 1 'Sore throat, 3 days\.'
  shot "notes-$look-4-saved" 1.5
  # The saved note edited in its editor.
  n_click 700 200
  key ctrl+End
  xdotool type --delay 40 " Review in a week."
  note_save
  note_sent "the edit" PATCH "${notes_url}[0-9]+/\$" 1 'Review in a week\.'
  shot "notes-$look-5-edited" 1.5
  # Deleted after its question; then the editor for a new note.
  n_click "$NOTE_BIN_X" "$NOTE_BIN_Y"
  shot "notes-$look-6-delete-question"
  n_click "$NOTE_DELETE_X" "$NOTE_DELETE_Y"
  note_sent "the delete" DELETE "${notes_url}[0-9]+/\$" 1
  shot "notes-$look-7-deleted" 1.5
  n_click 700 200
  xdotool type --delay 40 "Throat clear on review."
  note_save
  note_sent "the note written again" POST "${notes_url}\$" 1 'Throat clear on review\.'
  shot "notes-$look-8-written-again" 1.5
  stop_client
  # Another doctor's note: read only.
  start_client "$user" ORVESSA_OPEN_ROUTE=/patient-visits/1102
  sign_in 07701234567
  route_opened "$user" /patient-visits/1102
  settle 2
  notes_tab
  # Read only: the note and its text on a card, with no Save under it.
  expect_shown "the other doctor's note on its card ($look)" "$lang" "$(tone faf9f6 14191d)" 320 185 200 50 5000
  expect_shown "the other doctor's note's text ($look)" "$lang" "$(tone 16201a e9ede8)" 320 185 200 50 50
  expect_gone "a Save under the other doctor's note ($look)" "$lang" "$(tone bcdfce 385c51)" 1075 358 80 36 500
  shot "notes-$look-9-other-doctor" 1
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
