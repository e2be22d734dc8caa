# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e notes" runs it alone.
set -euo pipefail
# --- the visit note editor ----------------------------------------------------------
# Demo patient 1101's open visit on its Visit Note tab: a typed note starts at
# the page's start edge, an Arabic line in the Arabic looks and an English one
# in every look; the note is emptied again, so nothing is left unsaved.
for look in ${NOTES_LOOKS:-en-light ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=notes-$look
  preset "$user" "$lang" "$dark"
  start_client "$user" ORVESSA_OPEN_ROUTE=/patient-visits/1101
  sign_in 07701234567
  wait_for 20 has_log "$user" "local route switch opens /patient-visits/1101" || die "$user: the visit page did not open"
  park_pointer
  settle 2
  click "$(at "$lang" 462)" 87
  park_pointer
  shot "notes-$look-1-tab" 1
  click "$(at "$lang" 700)" 200
  if [ "$lang" = ar ]; then
    xdotool type --delay 60 "ألم في الحلق منذ ثلاثة أيام"
    shot "notes-$look-2-arabic" 0.5
    key ctrl+a BackSpace
  fi
  xdotool type --delay 40 "Sore throat, 3 days."
  shot "notes-$look-3-english" 0.5
  key ctrl+a BackSpace
  settle
  stop_client
done
