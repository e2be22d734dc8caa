# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e notifications" runs it alone.
set -euo pipefail
# --- notifications --------------------------------------------------------------
# The one-clinic user lands in the shell with three unread notifications (two
# of today, one of yesterday) and two read ones; the local service then pushes
# four more, one about a cancelled appointment.
notify() {
  control POST "{\"phone\": \"+9647701234567\", \"title\": \"$1\", \"body\": \"$2\", \"notification_type\": \"$3\"}" \
    notifications || die "the local service did not push \"$1\""
}
# Toasts stand 20 from the right and the bottom, 372 x 90, one above the other
# every 94, in both languages; the newest lowest.
toast_x=1234
toast_y() { echo $((835 - 94 * $1)); }
# The panel header's controls sit at its trailing end: right in English, left
# in Arabic (the content area starts at the window's left edge there).
mark_all() { if [ "$1" = ar ]; then click 110 32; else click 1330 32; fi; }
refresh_panel() { if [ "$1" = ar ]; then click 34 32; else click 1406 32; fi; }
for look in en-light en-dark ar-light ar-dark; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=notif-$look
  preset "$user" "$lang" "$dark"
  start_client "$user"
  sign_in 07701234567
  expect_log "$user" "push / (from -)"
  shot "notif-$look-1-bell"
  notify "Appointment cancelled" "Huda Salman cancelled her visit of today at 11:30." appointment_cancelled
  notify "Patient checked in" "Ahmed Ali is waiting at the front desk." patient_checked_in
  notify "New referral" "Dr. Omar Khalil referred Sara Mahmoud for an echocardiogram." referral_received
  settle 0.5
  shot "notif-$look-2-toasts" 0.5
  # A fourth pushes the oldest out at once.
  notify "Lab results ready" "The blood panel for Layla Nasser has come back." lab_results_ready
  shot "notif-$look-3-toasts-full" 0.5
  # The mouse rests on the newest: the other two leave after 6 s, it stays.
  xdotool mousemove "$toast_x" "$(toast_y 0)"
  settle 7.5
  shot "notif-$look-4-toast-hovered" 0
  # Opening it marks it read and opens the panel, which loads the list.
  click "$toast_x" "$(toast_y 0)"
  park_pointer
  shot "notif-$look-5-panel-unread"
  mark_all "$lang"
  park_pointer
  shot "notif-$look-6-panel-read"
  control DELETE '{"phone": "+9647701234567"}' notifications || die "the local service kept the notifications"
  refresh_panel "$lang"
  park_pointer
  shot "notif-$look-7-panel-empty"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
