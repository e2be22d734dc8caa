# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e clinical" runs it alone.
set -euo pipefail
# --- clinical data settings ------------------------------------------------------
# The one-clinic doctor changes what the clinic collects and who records and
# views it; a refused change shows its message once; a held answer shows its
# busy control; the manager who is not a doctor sees the notice.
start_client clinical
sign_in 07701234567
open_settings en
open_clinical_data en
expect_log clinical "push /clinical-settings (from /)"
shot clinical-1-cards
# Untick and tick: the clinic no longer has the defaults, so a reset is offered.
click 600 277
settle 2
click 600 277
settle 2
click 600 315
settle 2
shot clinical-2-height-off
# A held answer: the busy box shows until it comes.
control POST '{"method": "PUT", "path": "/11/settings/clinical/properties/", "delay_ms": 3000}' scripts
click 600 315
shot clinical-3-busy 0.5
settle 3
click 600 315
settle 2
scroll_down
shot clinical-4-reset-offered
# Back to the defaults after the question, then the optional fields (the
# list at its end). The link alone sends nothing.
click 1006 286
shot clinical-4-reset-question
[ "$(requests_to DELETE /11/settings/clinical/properties/)" -eq 0 ] || die "the reset went without its question"
click 811 505
wait_for 5 requests_beyond 0 DELETE /11/settings/clinical/properties/ || die "the confirmed reset sent nothing"
settle 2
scroll_down
shot clinical-5-defaults
click 463 282
settle
scroll_down
shot clinical-6-optional-open
# A recording and a viewing cell; then a change the service refuses.
click 1021 472
settle 2
click 926 832
settle 2
shot clinical-7-cells-changed
control POST '{"method": "PUT", "path": "/11/settings/clinical/collections/vitals/", "status": 400, "body": {"code": "CLINIC_SETTING_INERT"}}' scripts
click 1021 779
settle
shot clinical-8-refused
stop_client
start_client clinical-manager
sign_in 07703334444
open_settings en
open_clinical_data en
expect_log clinical-manager "push /clinical-settings (from /)"
shot clinical-9-doctors-only
stop_client
