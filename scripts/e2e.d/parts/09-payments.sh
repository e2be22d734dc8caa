# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e payments" runs it alone.
set -euo pipefail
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
# The day chip ends the header: at the right in English, the left in Arabic.
open_day_picker() { if [ "$1" = ar ]; then click 60 43; else click 1380 43; fi; }
refresh_payments() { click "$(refresh_x "$1" "$2")" 43; }
# The error state's retry stands in the middle of the page.
retry_payments() { click "$(sidebar_x "$1" 843)" 596; }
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
  park_pointer
  open_tab "$lang" 3
  expect_summaries 22 "$today" 1
  shot "payments-$look-1-today"
  # A held answer shows the placeholder.
  control POST '{"method": "GET", "path": "/{clinicId}/payment/summary/", "delay_ms": 4000}' scripts ||
    die "the local service took no script"
  refresh_payments "$lang" "$dark"
  park_pointer
  shot "payments-$look-2-placeholder" 1
  expect_summaries 22 "$today" 2
  settle 4
  # The day before, from the calendar, whose grid takes the arrow keys.
  open_day_picker "$lang"
  shot "payments-$look-3-picker"
  if [ "$lang" = ar ]; then key Tab Right Return; else key Tab Left Return; fi
  park_pointer
  expect_summaries 22 "$yesterday" 1
  shot "payments-$look-4-earlier-day"
  # Coming back to the tab keeps the picked day and refreshes it; the
  # refresh button loads it in full.
  open_tab "$lang" 0
  settle
  open_tab "$lang" 3
  expect_summaries 22 "$yesterday" 2
  refresh_payments "$lang" "$dark"
  expect_summaries 22 "$yesterday" 3
  park_pointer
  # A service that stops answering: the request times out after 30 s.
  kill -STOP "$service_pid"
  refresh_payments "$lang" "$dark"
  park_pointer
  settle 33
  shot "payments-$look-5-error" 0
  kill -CONT "$service_pid"
  settle
  # The request the stopped service held may still come in: the count holds
  # still before the retry is counted.
  wait_for 20 summaries_still 22 "$yesterday" || die "the summary requests of $yesterday did not settle"
  before=$(summary_requests 22 "$yesterday")
  retry_payments "$lang"
  expect_summaries 22 "$yesterday" $((before + 1))
  park_pointer
  shot "payments-$look-6-retried"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
