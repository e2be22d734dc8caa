# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e workspace" runs it alone.
set -euo pipefail
# --- the visit workspace ------------------------------------------------------------
# Demo patient 1101 (allergies, chronic diseases, an open visit, a titled past
# visit and an older one with a file): the beam, the folding list, a past visit
# and back, renaming, deleting (refused for the visit with a file), a presenting
# complaint naming the open visit, unsaved work and ending the visit; the
# allergies stay folded for patient 1102, whose readings wait in the sidebar's
# pill while the service is away and come back one refused, one held, in its
# tray; then the unlicensed doctor of clinic 21 under the physician banner.
# open_ws <user> <patient> [phone]: signs in and opens the patient's visit page.
open_ws() {
  start_client "$1" ORVESSA_OPEN_ROUTE=/patient-visits/$2
  sign_in "${3:-07701234567}"
  route_opened "$1" "/patient-visits/$2"
  settle 2
}
wx() { if [ "$1" = ar ]; then echo $((1440 - $2)); else echo "$2"; fi; }
# wy <lang> <english y> <arabic y>
wy() { if [ "$1" = ar ]; then echo "$3"; else echo "$2"; fi; }
for look in ${WS_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=ws-$look
  preset "$user" "$lang" "$dark"
  open_ws "$user" 1101
  # The current visit's card with its beam, under the patient's flags.
  shot "workspace-$look-1-beam"
  # The visit list folds and opens again.
  click "$(wx "$lang" 140)" 381
  shot "workspace-$look-2-visits-folding" 0.1
  shot "workspace-$look-2-visits-folded"
  click "$(wx "$lang" 140)" 381
  settle
  # A past visit on the Visit Note tab: its banner and read-only tab; Current Visit comes back.
  click "$(wx "$lang" 60)" 545
  click "$(wx "$lang" 462)" 87
  shot "workspace-$look-3-past-visit"
  click "$(wx "$lang" 1310)" 102
  settle
  click "$(wx "$lang" 358)" 87
  settle
  # Renaming the past visit.
  click "$(wx "$lang" 218)" 506
  shot "workspace-$look-4-rename"
  key ctrl+a
  xdotool type --delay 40 "Check-up"
  key Return
  shot "workspace-$look-5-renamed" 2
  # A visit with a file is not deleted.
  click "$(wx "$lang" 244)" 587
  shot "workspace-$look-6-delete"
  click "$(wx "$lang" 810)" 548
  shot "workspace-$look-7-delete-refused" 2
  click "$(wx "$lang" 630)" 579
  settle
  # The renamed visit holds a photo in the demo data too: refused as well.
  click "$(wx "$lang" 244)" 506
  settle
  click "$(wx "$lang" 810)" 548
  shot "workspace-$look-8-refused-too" 1.5
  click "$(wx "$lang" 630)" 579
  settle
  # A presenting complaint names the open visit (Arabic lines stand taller).
  click "$(wx "$lang" 529)" "$(wy "$lang" 527 538)"
  settle
  click "$(wx "$lang" 786)" 782
  shot "workspace-$look-9-complaint-title" 4
  # An unsaved reading: leaving asks first; then the visit ends.
  click "$(wx "$lang" 654)" 638
  xdotool type --delay 40 "70"
  click "$(wx "$lang" 60)" 27
  shot "workspace-$look-10-unsaved"
  key Escape
  settle
  click "$(wx "$lang" 1310)" 862
  shot "workspace-$look-11-end-visit"
  click "$(wx "$lang" 809)" 537
  shot "workspace-$look-11-visit-ended" 2
  # The allergies fold, and stay folded for the next patient.
  click "$(wx "$lang" 253)" 192
  shot "workspace-$look-12-allergies-folded"
  stop_client
  open_ws "$user" 1102
  shot "workspace-$look-13-next-patient"
  # A reading recorded while the service is away waits in the sidebar's pill.
  stop_service
  click "$(wx "$lang" 657)" 694
  xdotool type --delay 40 "70"
  click "$(wx "$lang" 982)" 694
  xdotool type --delay 40 "170"
  shot "workspace-$look-14-offline-readings" 0.5
  click "$(wx "$lang" 786)" 782
  settle 2
  click "$(wx "$lang" 60)" 27
  shot "workspace-$look-14-unsent" 2
  # Back again, the service refuses one reading and holds the other: the
  # pill's tray shows the one waiting and the one refused.
  start_service
  fake_post scripts '{"method": "POST", "path": "/11/patients/1102/data-entry-events/", "status": 403, "body": {"code": "STAGE_ACCESS_DENIED"}, "times": 1}'
  fake_post scripts '{"method": "POST", "path": "/11/patients/1102/data-entry-events/", "delay_ms": 30000, "times": 1}'
  wait_for 60 bash -c "[ \$(curl -fsS http://127.0.0.1:$port/__fake/requests | grep -o data-entry-events | wc -l) -ge 2 ]" ||
    die "workspace $look: the offline readings were not sent again"
  expect_log "$user" "POST /11/patients/1102/data-entry-events/ → 403"
  settle 2
  # The pill is where the click lands, and the tray it opens holds the refusal.
  tray_line="ClinicalUnsent] tray opened: [0-9]* waiting, 1 refused"
  trays=$(log_count "$user" "$tray_line")
  click "$(wx "$lang" 120)" 707
  wait_for 15 log_reached "$user" "$tray_line" $((trays + 1)) ||
    die "workspace $look: no pill opened the tray of the refused reading"
  shot "workspace-$look-15-refused-tray"
  key Escape
  settle
  stop_client
  # The non-physician with send rights: the Lab tab reads under the physician banner.
  open_ws "$user" 2101 07706667777
  click "$(wx "$lang" 681)" 87
  shot "workspace-$look-16-physician-banner"
  stop_client
  for f in "$work/$user"/data/Orvessa/Orvessa/logs/session-*.log; do cp "$f" "$shots/$user-$(basename "$f")"; done
  cp "$work/client-$user.out" "$shots/$user-client.out"
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
