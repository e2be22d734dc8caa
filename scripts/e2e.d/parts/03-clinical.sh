# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e clinical" runs it alone.
set -euo pipefail
# --- clinical data settings ------------------------------------------------------
# The one-clinic doctor changes what the clinic collects and who records and
# views it; a refused change shows its message once; a held answer shows its
# busy control; the manager who is not a doctor sees the notice. Each look has
# a fresh service, so each starts from the clinic's defaults.
c_click() { click "$(at "$lang" "$1")" "$2"; }
for look in ${CLINICAL_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=clinical-$look
  # Arabic lines stand taller: the links under the lists come lower.
  reset_y=286 optional_y=282
  [ "$lang" = ar ] && { reset_y=301; optional_y=301; }
  preset "$user" "$lang" "$dark"
  start_client "$user"
  sign_in 07701234567
  open_settings "$lang"
  open_clinical_data "$lang"
  expect_log "$user" "push /clinical-settings (from /)"
  shot "clinical-$look-1-cards"
  # Untick and tick: the clinic no longer has the defaults, so a reset is offered.
  puts=$(requests_to PUT /11/settings/clinical/properties/)
  c_click 600 277
  wait_for 10 requests_beyond "$puts" PUT /11/settings/clinical/properties/ || die "$look: the unticked height sent nothing"
  settle 2
  c_click 600 277
  settle 2
  c_click 600 315
  wait_for 10 requests_beyond $((puts + 2)) PUT /11/settings/clinical/properties/ || die "$look: the ticks sent nothing"
  settle 2
  shot "clinical-$look-2-height-off"
  # A held answer: the busy box shows until it comes.
  control POST '{"method": "PUT", "path": "/11/settings/clinical/properties/", "delay_ms": 3000}' scripts
  c_click 600 315
  # The box turns into its ring (a mint arc on the card's colour) while the answer is held.
  expect_shown "the held field's busy ring ($look)" "$lang" 72c6a2 366 304 22 22 10
  expect_shown "the held field's box gone ($look)" "$lang" "$(tone ffffff 191f24)" 366 304 22 22 340
  shot "clinical-$look-3-busy" 0.5
  settle 3
  c_click 600 315
  settle 2
  scroll_down
  shot "clinical-$look-4-reset-offered"
  # Back to the defaults after the question, then the optional fields (the
  # list at its end). The link alone sends nothing.
  c_click 1006 "$reset_y"
  shot "clinical-$look-4-reset-question"
  [ "$(requests_to DELETE /11/settings/clinical/properties/)" -eq 0 ] || die "$look: the reset went without its question"
  c_click 811 505
  wait_for 5 requests_beyond 0 DELETE /11/settings/clinical/properties/ || die "$look: the confirmed reset sent nothing"
  settle 2
  scroll_down
  shot "clinical-$look-5-defaults"
  c_click 463 "$optional_y"
  settle
  scroll_down
  shot "clinical-$look-6-optional-open"
  # A recording and a viewing cell; then a change the service refuses.
  cells='^/api/11/settings/clinical/(stages|collections)/[a-z_]+/$'
  c_click 1021 472
  settle 2
  c_click 926 832
  wait_for 10 requests_over 1 PUT "$cells" ||
    die "$look: the changed cells sent nothing"
  settle 2
  shot "clinical-$look-7-cells-changed"
  control POST '{"method": "PUT", "path": "/11/settings/clinical/collections/vitals/", "status": 400, "body": {"code": "CLINIC_SETTING_INERT"}}' scripts
  c_click 1021 779
  expect_log "$user" "PUT /11/settings/clinical/collections/vitals/ → 400"
  settle
  shot "clinical-$look-8-refused"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
  manager=clinical-manager-$look
  preset "$manager" "$lang" "$dark"
  start_client "$manager"
  sign_in 07703334444
  open_settings "$lang"
  open_clinical_data "$lang"
  expect_log "$manager" "push /clinical-settings (from /)"
  expect_lock_notice doctors-only
  shot "clinical-$look-9-doctors-only"
  stop_client
done
# --- the Clinical tab at three widths -----------------------------------------------
# Patient 1101's visit page opens on its Clinical tab, whose stages view
# follows its own width: below 530 one stage at a time with Back and Next
# in a full-width dock, then the list of stages over the same dock, and from
# 720 the list with a floating dock. The window goes narrower with the window
# manager away (the visit page's side columns keep 540 of it: windows of
# 1000, 1160 and 1440 give the view 460, 620 and 900) and fills the screen
# again when the manager comes back; each step waits for the view's line in
# the session log.
# tab_x <window width> <English x>: a place mirrored in Arabic across the window.
tab_x() { if [ "$lang" = ar ]; then echo $(($1 - $2)); else echo "$2"; fi; }
# tab_width <window width> <line>: the window narrowed, the view's new arrangement logged.
tab_width() {
  local n
  n=$(log_count "$user" "ClinicalTab] $2 at width")
  window_width "$1"
  wait_for 15 log_reached "$user" "ClinicalTab] $2 at width" $((n + 1)) ||
    die "tab $look: at window width $1 the Clinical tab did not turn to: $2"
  park_pointer
}
# tab_stage <x> <stage> <what>: the dock's Back or Next at x makes the stage current.
tab_stage() {
  local n
  n=$(log_count "$user" "ClinicalTab] stage $2\$")
  click "$(tab_x "$TAB_NARROW" "$1")" "$TAB_DOCK_Y"
  wait_for 15 log_reached "$user" "ClinicalTab] stage $2\$" $((n + 1)) || die "tab $look: $3 did not go to the stage $2"
  park_pointer
}
TAB_NARROW=${TAB_NARROW:-1000} TAB_MIDDLE=${TAB_MIDDLE:-1160}
TAB_BACK_X=${TAB_BACK_X:-550} TAB_NEXT_X=${TAB_NEXT_X:-594} TAB_DOCK_Y=${TAB_DOCK_Y:-784}
for look in ${CLINICAL_TAB_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=clinical-tab-$look
  preset "$user" "$lang" "$dark"
  open_visit "$user"
  expect_log "$user" "ClinicalTab] list, floating dock at width"
  tab_width "$TAB_NARROW" "steps, full-width dock"
  shot "clinical-tab-$look-1-steps"
  # Check-in, the first stage still to collect, comes first; Next and Back step from it.
  tab_stage "$TAB_NEXT_X" presenting_complaint Next
  shot "clinical-tab-$look-2-steps-next"
  tab_stage "$TAB_BACK_X" check_in Back
  tab_width "$TAB_MIDDLE" "list, full-width dock"
  shot "clinical-tab-$look-3-list"
  n=$(log_count "$user" "ClinicalTab] list, floating dock at width")
  window_full
  wait_for 15 log_reached "$user" "ClinicalTab] list, floating dock at width" $((n + 1)) ||
    die "tab $look: the full window did not float the Clinical tab's dock"
  park_pointer
  shot "clinical-tab-$look-4-floating-dock"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
