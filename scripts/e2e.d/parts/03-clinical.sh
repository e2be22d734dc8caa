# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e clinical" runs it alone.
set -euo pipefail
e2e_tree=1
# --- clinical data settings ------------------------------------------------------
# The one-clinic doctor changes what the clinic collects and who records and
# views it; a refused change shows its message once; a held answer shows its
# busy control; the manager who is not a doctor sees the notice. Each look has
# a fresh service, so each starts from the clinic's defaults.
# by_lang <English> <Arabic>: the service's name of a thing in the look's language.
by_lang() { if [ "$lang" = ar ]; then echo "$2"; else echo "$1"; fi; }
# A cell of a permission grid: its row, a comma, its role.
cell() { echo "$(by_lang "$1" "$2"), $(say "$3")"; }
# scroll_over <role> <name>: the wheel turned to the end over a found control.
scroll_over() {
  local x y
  read -r x y < <(centre_of "$@")
  xdotool mousemove "$x" "$y" click --repeat 15 5
}
# pixels_at_least <colour> <left> <top> <width> <height> <count>: of the screen's region.
pixels_at_least() { [ "$(pixels_of "$1" "$2" "$3" "$4" "$5")" -ge "$6" ]; }
properties=/11/settings/clinical/properties/
for look in ${CLINICAL_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=clinical-$look
  weight=$(by_lang Weight "الوزن")
  height=$(by_lang Height "الطول")
  preset "$user" "$lang" "$dark"
  start_client "$user"
  sign_in 07701234567
  open_settings "$lang"
  open_clinical_data "$lang"
  expect_log "$user" "push /clinical-settings (from /)"
  see_state check "$height" checked
  unseen button @clinical_settings.clinicalSettingsReset
  shot "clinical-$look-1-cards"
  # Untick and tick: the clinic no longer has the defaults, so a reset is offered.
  puts=$(requests_to PUT "$properties")
  press check "$weight"
  expect_more_requests "$puts" "the unticked weight" PUT "^/api$properties\$"
  see_state check "$weight" '!checked'
  press check "$weight"
  see_state check "$weight" checked
  press check "$height"
  expect_more_requests $((puts + 2)) "the ticks" PUT "^/api$properties\$"
  see_state check "$height" '!checked'
  see button @clinical_settings.clinicalSettingsReset
  shot "clinical-$look-2-height-off"
  # A held answer: the busy box shows until it comes.
  control POST '{"method": "PUT", "path": "/11/settings/clinical/properties/", "delay_ms": 3000}' scripts
  press check "$height"
  # The box turns into its ring (a mint arc on the card's colour) while the
  # answer is held: read at the box, at the row's start edge.
  read -r x y w h < <(ui find check "$height")
  box_x=$((x + 6))
  [ "$lang" = ar ] && box_x=$((x + w - 28))
  tally screen
  wait_for 15 pixels_at_least 72c6a2 "$box_x" $((y + 6)) 22 22 10 || screen_failed "the held field shows no busy ring"
  tally screen
  wait_for 15 pixels_at_least "$(tone ffffff 191f24)" "$box_x" $((y + 6)) 22 22 340 ||
    screen_failed "the held field still shows its box"
  shot "clinical-$look-3-busy"
  see_state check "$height" checked --timeout 15
  press check "$height"
  see_state check "$height" '!checked'
  expect_more_requests $((puts + 4)) "the last tick" PUT "^/api$properties\$"
  scroll_over check "$height"
  see button @clinical_settings.clinicalSettingsReset
  shot "clinical-$look-4-reset-offered"
  # Back to the defaults after the question, then the optional fields (the
  # list at its end). The link alone sends nothing.
  press button @clinical_settings.clinicalSettingsReset
  see label @clinical_settings.clinicalSettingsResetTitle
  see button @clinical_settings.clinicalSettingsResetKeep
  shot "clinical-$look-4-reset-question"
  tally service
  [ "$(requests_to DELETE "$properties")" -eq 0 ] || die "$look: the reset went without its question"
  press button @clinical_settings.clinicalSettingsResetConfirm
  expect_request "the confirmed reset" DELETE "^/api$properties\$"
  unseen label @clinical_settings.clinicalSettingsResetTitle
  unseen button @clinical_settings.clinicalSettingsReset
  see_state check "$height" checked
  scroll_over check "$height"
  shot "clinical-$look-5-defaults"
  press button @clinical_settings.clinicalSettingsShowOptional
  see button @clinical_settings.clinicalSettingsHideOptional
  scroll_over check "$height"
  shot "clinical-$look-6-optional-open"
  # A recording and a viewing cell; then a change the service refuses.
  cells='^/api/11/settings/clinical/(stages|collections)/[a-z_]+/$'
  recording=$(cell Check-in "الاستقبال" @core.clinicRoleSecretary)
  viewing=$(cell "Medical history" "التاريخ الطبي" @core.clinicRoleMedicalAssistant)
  vitals=$(cell "Vital signs" "العلامات الحيوية" @core.clinicRoleSecretary)
  press check "$recording"
  see_state check "$recording" '!checked'
  press check "$viewing"
  see_state check "$viewing" '!checked'
  expect_more_requests 1 "the changed cells" PUT "$cells"
  shot "clinical-$look-7-cells-changed"
  control POST '{"method": "PUT", "path": "/11/settings/clinical/collections/vitals/", "status": 400, "body": {"code": "CLINIC_SETTING_INERT"}}' scripts
  press check "$vitals"
  expect_log "$user" "PUT /11/settings/clinical/collections/vitals/ → 400"
  see_state check "$vitals" checked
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
  see label @clinical_settings.clinicalSettingsForbiddenTitle
  see label @clinical_settings.clinicalSettingsForbiddenMessage
  unseen check "$height"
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
# tab_width <window width> <line>: the window narrowed, the view's new arrangement logged.
tab_width() {
  local n
  n=$(log_count "$user" "ClinicalTab] $2 at width")
  window_width "$1"
  wait_for 15 log_reached "$user" "ClinicalTab] $2 at width" $((n + 1)) ||
    die "tab $look: at window width $1 the Clinical tab did not turn to: $2"
  park_pointer
}
# tab_stage <button> <stage> <what>: the dock's Back or Next makes the stage current.
tab_stage() {
  local n
  n=$(log_count "$user" "ClinicalTab] stage $2\$")
  press button "$1"
  wait_for 15 log_reached "$user" "ClinicalTab] stage $2\$" $((n + 1)) || die "tab $look: $3 did not go to the stage $2"
}
TAB_NARROW=${TAB_NARROW:-1000} TAB_MIDDLE=${TAB_MIDDLE:-1160}
for look in ${CLINICAL_TAB_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=clinical-tab-$look
  preset "$user" "$lang" "$dark"
  open_visit "$user"
  expect_log "$user" "ClinicalTab] list, floating dock at width"
  tab_width "$TAB_NARROW" "steps, full-width dock"
  see button @clinical.clinicalRecordNext
  shot "clinical-tab-$look-1-steps"
  # Check-in, the first stage still to collect, comes first; Next and Back step from it.
  tab_stage @clinical.clinicalRecordNext presenting_complaint Next
  see button @clinical.clinicalRecordBack
  see field "$(by_lang "Presenting complaint" "الشكوى الحالية")"
  shot "clinical-tab-$look-2-steps-next"
  tab_stage @clinical.clinicalRecordBack check_in Back
  tab_width "$TAB_MIDDLE" "list, full-width dock"
  see button "$(by_lang "Examination" "الفحص")"
  shot "clinical-tab-$look-3-list"
  n=$(log_count "$user" "ClinicalTab] list, floating dock at width")
  window_full
  wait_for 15 log_reached "$user" "ClinicalTab] list, floating dock at width" $((n + 1)) ||
    die "tab $look: the full window did not float the Clinical tab's dock"
  park_pointer
  see button "$(by_lang "Examination" "الفحص")"
  shot "clinical-tab-$look-4-floating-dock"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
