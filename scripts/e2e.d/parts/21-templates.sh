# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e templates" runs it alone.
set -euo pipefail
# --- report templates ---------------------------------------------------------
# The Settings row opens the page; a local build opens it straight from the
# environment (ORVESSA_OPEN_ROUTE) once the shell shows. The one-clinic user's
# clinic has templates of its own beside the global ones.
# The page's column is at most 720 wide, centred: its start edge in each
# language.
column_x() { if [ "$1" = ar ]; then echo $((1440 - 360 - $2)); else echo $((360 + $2)); fi; }
# Dialogs are centred: a distance from the centre towards the end side.
dialog_x() { if [ "$1" = ar ]; then echo $((720 - $2)); else echo $((720 + $2)); fi; }
open_templates() {
  start_client "$1" ORVESSA_OPEN_ROUTE=/report-templates
  [ -n "${2:-}" ] && fake_post scripts "$2"
  sign_in 07701234567
  expect_log "$1" "local route switch opens /report-templates"
  park_pointer
}
for look in en-light en-dark ar-light ar-dark; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=templates-$look
  preset "$user" "$lang" "$dark"
  open_templates "$user"
  shot "templates-list-$look"
  # "New", then Save with nothing typed: both messages.
  click "$(column_x "$lang" 44)" 121
  shot "templates-new-$look"
  click "$(dialog_x "$lang" 104)" 622
  shot "templates-edit-messages-$look"
  key Escape
  # The delete control of the clinic's first template, then "Cancel".
  click "$(column_x "$lang" 689)" 400
  shot "templates-delete-confirm-$look"
  click "$(dialog_x "$lang" -106)" 527
  # "From sample" while the service takes its time; the answer closes it.
  fake_post medical-reports '{"sample_delay_ms": 4000}'
  click "$(column_x "$lang" 174)" 121
  settle
  click 720 460
  xdotool type --delay 20 "Ali Hassan was seen today for acute bronchitis. Rest for three days."
  click "$(dialog_x "$lang" 104)" 611
  shot "templates-from-sample-busy-$look"
  settle 5
  shot "templates-created-$look"
  stop_client
  # No templates at all, then a load that fails.
  open_templates "$user" '{"method": "GET", "path": "/11/medical-report-templates/", "status": 200, "body": [], "times": 0}'
  shot "templates-empty-$look"
  stop_client
  open_templates "$user" '{"method": "GET", "path": "/11/medical-report-templates/", "status": 503, "body": {"code": "SERVICE_UNAVAILABLE"}, "times": 0}'
  shot "templates-load-error-$look"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
