# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e payments" runs it alone.
set -euo pipefail
e2e_tree=1
# --- the Payments tab -------------------------------------------------------------
# The three-clinic user's Al-Zahraa clinic (22) has today's demo queue, paid
# and refunded, and paid visits on two earlier days.
summary_requests() {
  requests_log | { grep -o "\"path\":\"/api/$1/payment/summary/\",\"query\":\"date=$2\"" || true; } | wc -l
}
# expect_summaries <clinic> <day> <count>: waits until the service has had
# that many summary requests for the day.
expect_summaries() {
  local n=0
  for ((i = 0; i < 100; i++)); do
    n=$(summary_requests "$1" "$2")
    [ "$n" -ge "$3" ] && return 0
    sleep 0.1
  done
  die "the service had $n summary requests of clinic $1 for $2, expected $3"
}
summaries_still() {
  local n
  n=$(summary_requests "$1" "$2")
  sleep 1
  [ "$(summary_requests "$1" "$2")" -eq "$n" ]
}
# The receipt of a day shows its net; the placeholder and the error show none.
# (Its heading is in capitals.)
receipt_shown() { see label "~(?i)^$(say @payments.paymentsNet --rx)$"; }
# The day chip's calendar, named by its month and its days.
calendar="~(^| )(28 29 30|٢٨ ٢٩ ٣٠)( |$)"
for look in en-light en-dark ar-light ar-dark; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=pay-$look
  today=$(date +%F)
  yesterday=$(date -d yesterday +%F)
  preset "$user" "$lang" "$dark"
  start_client "$user"
  sign_in 07709876543
  choose_clinic "Al-Zahraa Medical Complex"
  expect_log "$user" "push / (from -)"
  press tab @shell.shellTabPayments
  tally service
  expect_summaries 22 "$today" 1
  see button @payments.paymentsToday
  see label @payments.paymentsCashCollected
  receipt_shown
  shot "payments-$look-1-today"
  # A held answer shows the placeholder.
  control POST '{"method": "GET", "path": "/{clinicId}/payment/summary/", "delay_ms": 4000}' scripts ||
    die "the local service took no script"
  press button @payments.paymentsRefresh
  unseen label @payments.paymentsCashCollected
  shot "payments-$look-2-placeholder"
  tally service
  expect_summaries 22 "$today" 2
  receipt_shown
  # The day before, from the calendar, whose grid takes the arrow keys.
  press button @payments.paymentsToday
  see button "$calendar"
  shot "payments-$look-3-picker"
  if [ "$lang" = ar ]; then key Tab Right Return; else key Tab Left Return; fi
  tally service
  expect_summaries 22 "$yesterday" 1
  unseen button "$calendar"
  unseen button @payments.paymentsToday
  receipt_shown
  shot "payments-$look-4-earlier-day"
  # Coming back to the tab keeps the picked day and refreshes it; the
  # refresh button loads it in full.
  press tab @shell.shellTabQueue
  see label @queue.queueCompletedToday
  press tab @shell.shellTabPayments
  tally service
  expect_summaries 22 "$yesterday" 2
  unseen button @payments.paymentsToday
  press button @payments.paymentsRefresh
  tally service
  expect_summaries 22 "$yesterday" 3
  receipt_shown
  # A service that stops answering: the request times out after 30 s.
  kill -STOP "$service_pid"
  press button @payments.paymentsRefresh
  see label @payments.paymentsLoadError --timeout 45
  see button @design_system.errorStateTryAgain
  shot "payments-$look-5-error"
  kill -CONT "$service_pid"
  # The request the stopped service held may still come in: the count holds
  # still before the retry is counted.
  wait_for 20 summaries_still 22 "$yesterday" || die "the summary requests of $yesterday did not settle"
  before=$(summary_requests 22 "$yesterday")
  press button @design_system.errorStateTryAgain
  tally service
  expect_summaries 22 "$yesterday" $((before + 1))
  unseen label @payments.paymentsLoadError
  receipt_shown
  shot "payments-$look-6-retried"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
