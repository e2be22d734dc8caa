# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e notes" runs it alone.
set -euo pipefail
e2e_tree=1
# --- the visit note editor ----------------------------------------------------------
# Demo patient 1101's open visit on its Visit Note tab: a typed note starts at
# the page's start edge (an Arabic line in the Arabic looks, an English one in
# every look); it is saved, edited, deleted after the question and written
# again, each checked on the screen and at the local service. Patient 1102's
# open visit carries another doctor's note: shown read only, with no editor
# and no Save.
notes_url='^/api/11/patients/1101/visits/[0-9]+/notes/'
notes_field=@visit_notes.visitNotesHint
# An empty field reads as its name, the hint.
notes_empty() { see field "$notes_field" --text "$notes_field"; }
notes_tab() {
  press tab @design_system.visitDraftNote
  see_state tab @design_system.visitDraftNote selected
  see label @visit_notes.visitNotesThisVisit
}
# note_save <what> <method> <path pattern> [body pattern]: Save sends it once,
# and the note is kept (Save is off again, the note has its Delete).
note_save() {
  local what=$1 n
  shift
  n=$(count_requests "$@")
  see_state button @visit_notes.visitNotesSave sensitive
  press button @visit_notes.visitNotesSave
  expect_more_requests "$n" "$what" "$@"
  see_state button @visit_notes.visitNotesSave '!sensitive'
  see button @visit_notes.visitNotesDelete
  park_pointer
}
# note_type <text>: typed at the end of the note (the field keeps its text).
note_type() {
  tally action
  ui focus field "$notes_field"
  key ctrl+End
  xdotool type --delay 40 "$1"
}
for look in ${NOTES_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=notes-$look
  preset "$user" "$lang" "$dark"
  open_visit "$user"
  notes_tab
  notes_empty
  see_state button @visit_notes.visitNotesSave '!sensitive'
  shot "notes-$look-1-tab"
  if [ "$lang" = ar ]; then
    type_into field "$notes_field" "ألم في الحلق منذ ثلاثة أيام"
    see field "$notes_field" --text "ألم في الحلق منذ ثلاثة أيام"
    shot "notes-$look-2-arabic"
    key ctrl+a BackSpace
    notes_empty
  fi
  note_type "Sore throat, 3 days."
  see field "$notes_field" --text "Sore throat, 3 days."
  shot "notes-$look-3-english"
  note_save "the new note" POST "${notes_url}\$" 'Sore throat, 3 days\.'
  shot "notes-$look-4-saved"
  # The saved note edited in its editor.
  note_type " Review in a week."
  see field "$notes_field" --text "Sore throat, 3 days. Review in a week."
  note_save "the edit" PATCH "${notes_url}[0-9]+/\$" 'Review in a week\.'
  shot "notes-$look-5-edited"
  # Deleted after its question; then the editor for a new note.
  press button @visit_notes.visitNotesDelete
  see dialog @visit_notes.visitNotesDeleteTitle
  see label @visit_notes.visitNotesDeleteMessage
  shot "notes-$look-6-delete-question"
  deleted=$(count_requests DELETE "${notes_url}[0-9]+/\$")
  press button @visit_notes.visitNotesDelete --in dialog @visit_notes.visitNotesDeleteTitle
  expect_more_requests "$deleted" "the delete" DELETE "${notes_url}[0-9]+/\$"
  unseen dialog @visit_notes.visitNotesDeleteTitle
  notes_empty
  unseen button @visit_notes.visitNotesDelete
  park_pointer
  shot "notes-$look-7-deleted"
  note_type "Throat clear on review."
  see field "$notes_field" --text "Throat clear on review."
  note_save "the note written again" POST "${notes_url}\$" 'Throat clear on review\.'
  shot "notes-$look-8-written-again"
  stop_client
  # Another doctor's note: read only, its text on a card, with no editor under it.
  start_client "$user" ORVESSA_OPEN_ROUTE=/patient-visits/1102
  sign_in 07701234567
  route_opened "$user" /patient-visits/1102
  notes_tab
  see label "Seen at triage: BP 150/95, headache for three days. Please review before prescribing."
  see label @visit_notes.visitNotesOtherAuthor
  unseen field "$notes_field" --timeout 0
  unseen button @visit_notes.visitNotesSave --timeout 0
  park_pointer
  shot "notes-$look-9-other-doctor"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
