# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e notifications" runs it alone.
set -euo pipefail
e2e_tree=1
# --- notifications --------------------------------------------------------------
# The one-clinic user lands in the shell with three unread notifications (two
# of today, one of yesterday) and two read ones; the local service then pushes
# four more, one about a cancelled appointment.
notify() {
  control POST "{\"phone\": \"+9647701234567\", \"title\": \"$1\", \"body\": \"$2\", \"notification_type\": \"$3\"}" \
    notifications || die "the local service did not push \"$1\""
}
# A toast is named by the brand, its title, its text and its View.
toast() { echo "~^$(say @notifications.notificationsToastBrand --rx) $1 "; }
panel=@notifications.notificationsTitle
unread="~^[0-9٠-٩]+ (unread|غير مقروء)$|^(1 unread|غير مقروء واحد)$"
for look in en-light en-dark ar-light ar-dark; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=notif-$look
  preset "$user" "$lang" "$dark"
  start_client "$user"
  sign_in 07701234567
  expect_log "$user" "push / (from -)"
  see_shell
  see button @notifications.notificationsTitle
  shot "notif-$look-1-bell"
  notify "Appointment cancelled" "Huda Salman cancelled her visit of today at 11:30." appointment_cancelled
  notify "Patient checked in" "Ahmed Ali is waiting at the front desk." patient_checked_in
  notify "New referral" "Dr. Omar Khalil referred Sara Mahmoud for an echocardiogram." referral_received
  see button "$(toast "Appointment cancelled")"
  see button "$(toast "Patient checked in")"
  see button "$(toast "New referral")"
  shot "notif-$look-2-toasts"
  # A fourth pushes the oldest out at once.
  notify "Lab results ready" "The blood panel for Layla Nasser has come back." lab_results_ready
  see button "$(toast "Lab results ready")"
  unseen button "$(toast "Appointment cancelled")"
  shot "notif-$look-3-toasts-full"
  # The mouse rests on the newest: the other two leave after 6 s, it stays.
  read -r x y < <(centre_of button "$(toast "Lab results ready")")
  xdotool mousemove "$x" "$y"
  unseen button "$(toast "Patient checked in")" --timeout 15
  unseen button "$(toast "New referral")" --timeout 15
  see button "$(toast "Lab results ready")" --timeout 0
  shot "notif-$look-4-toast-hovered"
  # Opening it marks it read and opens the panel, which loads the list.
  reads=$(count_requests POST '^/api/notifications/[0-9]+/read')
  press button "$(toast "Lab results ready")"
  see label "$panel" --in panel "$panel"
  see item "~^Lab results ready " --in panel "$panel"
  expect_more_requests "$reads" "the opened toast read" POST '^/api/notifications/[0-9]+/read'
  unseen button "$(toast "Lab results ready")"
  see label "$unread" --in panel "$panel"
  park_pointer
  shot "notif-$look-5-panel-unread"
  reads=$(count_requests POST '^/api/notifications/[0-9]+/read')
  press button @notifications.notificationsMarkAllRead --in panel "$panel"
  expect_more_requests "$reads" "all read" POST '^/api/notifications/[0-9]+/read'
  unseen label "$unread" --in panel "$panel"
  unseen button @notifications.notificationsMarkAllRead --in panel "$panel"
  shot "notif-$look-6-panel-read"
  control DELETE '{"phone": "+9647701234567"}' notifications || die "the local service kept the notifications"
  lists=$(count_requests GET '^/api/notifications/$')
  press button @notifications.notificationsRefresh --in panel "$panel"
  expect_more_requests "$lists" "the refresh" GET '^/api/notifications/$'
  # (What the live channel sent at the start stays listed: the pushed ones go.)
  unseen item "~^Lab results ready " --in panel "$panel"
  unseen item "~^Patient checked in " --in panel "$panel"
  shot "notif-$look-7-panel-empty"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
