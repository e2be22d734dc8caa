# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e staff" runs it alone.
set -euo pipefail
e2e_tree=1
# --- the staff page ---------------------------------------------------------------
# The one-clinic doctor opens Settings -> Staff in each look: the roster, the
# add dialog and its messages on an empty submit; then changes Zainab Ali's
# role, removes Hussein Kareem, adds a person with a new number and Dr. Omar
# Khalil, who has an account already (each with its message), and tries to
# add Zainab Ali again, refused above the open dialog. Last the local service
# moves the doctor to a role without the right to manage staff, and the page
# reopened shows its managers-only notice.
open_staff() {
  press label @settings.settingsStaffTitle
  see label @clinic_members.clinicMembersTitle
  unseen label @settings.settingsLanguageTitle
}
add_dialog=@clinic_members.clinicMembersAddTitle
role_sheet=@clinic_members.clinicMembersRole
# add_member <name> <phone> <role> <result>: the add dialog filled and its
# role picked; Add shows the number and role once more, and only Give access
# sends. A result of 7 pictures the picker and the last step.
add_member() {
  local name=$1 phone=$2 role=$3 result=$4 sent
  press button @clinic_members.clinicMembersAdd
  see dialog "$add_dialog"
  type_into field @clinic_members.clinicMembersFullName "$name" --in dialog "$add_dialog"
  see field @clinic_members.clinicMembersFullName --text "$name" --in dialog "$add_dialog"
  # The phone field is named by its hint; its digits stay left to right.
  type_into field "~^[0٠]7XX" "$phone" --in dialog "$add_dialog"
  see field "~^[0٠]7XX" --text "~${phone:1:3}" --in dialog "$add_dialog"
  press button @clinic_members.clinicMembersChooseRole --in dialog "$add_dialog"
  see button "$role" --in dialog "$role_sheet"
  [ "$result" = 7 ] && shot "staff-$look-$result-role-picker"
  press button "$role" --in dialog "$role_sheet"
  unseen dialog "$role_sheet"
  see button "$role" --in dialog "$add_dialog"
  sent=$(requests_to POST /11/settings/members/)
  press button @clinic_members.clinicMembersAdd --in dialog "$add_dialog"
  see button @clinic_members.clinicMembersGiveAccess
  see label @clinic_members.clinicMembersConfirmTitle
  tally service
  [ "$(requests_to POST /11/settings/members/)" -eq "$sent" ] || die "the add dialog gave access without its last step"
  [ "$result" = 7 ] && shot "staff-$look-7-confirm"
  press button @clinic_members.clinicMembersGiveAccess
  expect_more_requests "$sent" "Give access" POST '^/api/11/settings/members/$'
}
for look in en-light en-dark ar-light ar-dark; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=staff-$look
  # The demo's own role, named by the service in each language.
  lead="Front desk lead"
  [ "$lang" = ar ] && lead="مسؤول الاستقبال"
  preset "$user" "$lang" "$dark"
  start_client "$user"
  sign_in 07701234567
  open_settings "$lang"
  open_staff
  expect_log "$user" "push /clinic-members (from /)"
  see item "~Zainab Ali"
  see item "~Hussein Kareem"
  shot "staff-$look-1-roster"
  press button @clinic_members.clinicMembersAdd
  see dialog "$add_dialog"
  see field @clinic_members.clinicMembersFullName --in dialog "$add_dialog"
  shot "staff-$look-2-add"
  press button @clinic_members.clinicMembersAdd --in dialog "$add_dialog"
  see label @clinic_members.clinicMembersNameRequired --in dialog "$add_dialog"
  see label @clinic_members.clinicMembersPhoneRequired --in dialog "$add_dialog"
  shot "staff-$look-3-add-errors"
  press button @clinic_members.clinicMembersCancel --in dialog "$add_dialog"
  unseen dialog "$add_dialog"
  # Zainab Ali becomes the front desk lead.
  press button @clinic_members.clinicMembersChangeRole --in item "~Zainab Ali"
  see button @core.clinicRoleSecretary --in dialog @clinic_members.clinicMembersChangeRole
  press button @core.clinicRoleSecretary --in dialog @clinic_members.clinicMembersChangeRole
  press button "$lead" --in dialog "$role_sheet"
  unseen dialog "$role_sheet"
  roles=$(count_requests PUT '^/api/11/settings/members/[0-9]+/role/$')
  press button @clinic_members.clinicMembersSave --in dialog @clinic_members.clinicMembersChangeRole
  expect_more_requests "$roles" "the changed role" PUT '^/api/11/settings/members/[0-9]+/role/$'
  unseen dialog @clinic_members.clinicMembersChangeRole
  see label "$lead" --in item "~Zainab Ali"
  shot "staff-$look-4-role-changed"
  # Hussein Kareem is removed after the question.
  press button @clinic_members.clinicMembersRemove --in item "~Hussein Kareem"
  see label @clinic_members.clinicMembersRemoveTitle
  shot "staff-$look-5-remove-question"
  removed=$(count_requests DELETE '^/api/11/settings/members/[0-9]+/$')
  press button @clinic_members.clinicMembersRemove --in dialog @clinic_members.clinicMembersRemoveTitle
  expect_more_requests "$removed" "the removal" DELETE '^/api/11/settings/members/[0-9]+/$'
  unseen item "~Hussein Kareem"
  shot "staff-$look-6-removed"
  # A new number, then an account that exists already.
  add_member "Sara Mahmoud" "07712345678" @core.clinicRoleSecretary 7
  see item "~Sara Mahmoud"
  unseen dialog "$add_dialog"
  shot "staff-$look-8-added-new"
  add_member "Omar Khalil" "07709876543" @core.clinicRoleDoctor ""
  see item "~Omar Khalil"
  unseen dialog "$add_dialog"
  shot "staff-$look-9-added-existing"
  # Zainab Ali's number again: refused, the dialog stays open with its input.
  add_member "Zainab again" "07801112211" @core.clinicRoleSecretary refused
  expect_log "$user" "POST /11/settings/members/ → 4"
  see field @clinic_members.clinicMembersFullName --text "Zainab again" --in dialog "$add_dialog"
  shot "staff-$look-10-add-refused"
  press button @clinic_members.clinicMembersCancel --in dialog "$add_dialog"
  unseen dialog "$add_dialog"
  unseen item "~Zainab again"
  # The doctor loses the right; the page reopened is for managers only.
  control POST '{"clinic_id": 11, "user_id": 101, "role_name_en": "Medical assistant"}' member-role ||
    die "the local service did not move the doctor"
  press button @design_system.backButtonTooltip
  see label @settings.settingsLanguageTitle
  open_staff
  see label @clinic_members.clinicMembersForbiddenTitle
  see label @clinic_members.clinicMembersForbiddenMessage
  unseen button @clinic_members.clinicMembersAdd
  shot "staff-$look-11-managers-only"
  stop_client
done
