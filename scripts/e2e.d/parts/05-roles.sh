# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e roles" runs it alone.
set -euo pipefail
e2e_tree=1
# --- the roles page ---------------------------------------------------------------
# The one-clinic doctor opens Settings -> Roles & permissions in each look: the
# first (standard) role and a new custom role, which it then creates; renames
# a standard one; tries to take clinic management from the only managing role
# (the question, which sends nothing), and to delete a role with members (the
# refusal); last, the local service moves the doctor to a role without the
# right and the page shows its managers-only notice. Each look has a fresh
# service, so each starts from the demo roles.
open_roles() {
  press label @settings.settingsRolesTitle
  see label @clinic_roles.clinicRolesTitle
  unseen label @settings.settingsLanguageTitle
}
# A role of the list, named by its name, its members and its kind.
role_row() { echo "~^$1 "; }
# A permission, named by its label (as the service words it) and its description.
permission() { if [ "$lang" = ar ]; then echo "~^$2( |$)"; else echo "~^$1( |$)"; fi; }
for look in ${ROLES_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=roles-$look
  english_name="~^$(say @clinic_roles.clinicRolesNameEnLabel --rx)"
  profiles=$(permission "View patient profiles" "عرض ملفات المرضى")
  read_notes=$(permission "Read visit notes" "قراءة ملاحظات الزيارة")
  manage_roles=$(permission "Manage roles" "إدارة الأدوار")
  preset "$user" "$lang" "$dark"
  start_client "$user"
  sign_in 07701234567
  open_settings "$lang"
  open_roles
  expect_log "$user" "push /clinic-roles (from /)"
  see field @clinic_roles.clinicRolesNameArLabel --text "طبيب"
  see_state check "$profiles" checked
  shot "roles-$look-1-standard"
  press button @clinic_roles.clinicRolesNewRole
  see label @clinic_roles.clinicRolesCustomNote
  type_into field @clinic_roles.clinicRolesNameArLabel "ممرضة"
  see field @clinic_roles.clinicRolesNameArLabel --text "ممرضة"
  type_into field "$english_name" "Nurse"
  see field "$english_name" --text "Nurse"
  press check "$profiles"
  see_state check "$profiles" checked
  press check "$read_notes"
  see_state check "$read_notes" checked
  shot "roles-$look-2-new-custom"
  press button @clinic_roles.clinicRolesCreate
  expect_request "the new role" POST '^/api/11/settings/roles/$' 'Nurse'
  see button "$(role_row "ممرضة|Nurse")"
  shot "roles-$look-3-created"
  # The Secretary, a standard role, gets another English name.
  press button "$(role_row "$(say @core.clinicRoleSecretary)")"
  see field "$english_name" --text "Secretary"
  type_into field "$english_name" ""
  key End
  xdotool type --delay 40 " (front desk)"
  see field "$english_name" --text "Secretary (front desk)"
  puts=$(count_requests PUT '^/api/11/settings/roles/[0-9]+/$' 'front desk')
  press button @clinic_roles.clinicRolesSave
  expect_more_requests "$puts" "the new name" PUT '^/api/11/settings/roles/[0-9]+/$' 'front desk'
  see_state button @clinic_roles.clinicRolesSave '!sensitive'
  shot "roles-$look-4-renamed"
  # Clinic management taken from the doctor's role, the only managing one:
  # the question comes first and nothing is sent. The editor is scrolled to
  # its end where the pointer is over it.
  press button "$(role_row "$(say @core.clinicRoleDoctor)")"
  see field @clinic_roles.clinicRolesNameArLabel --text "طبيب"
  read -r x y < <(centre_of check "$read_notes")
  xdotool mousemove "$x" "$y" click --repeat 25 5
  see_state check "$manage_roles" checked
  shot "roles-$look-5-clinic-domain"
  press check "$manage_roles"
  see_state check "$manage_roles" '!checked'
  puts=$(count_requests PUT '^/api/11/settings/roles/[0-9]+/$')
  press button @clinic_roles.clinicRolesSave
  see label @clinic_roles.clinicRolesLastManagerTitle
  see button @clinic_roles.clinicRolesLastManagerConfirm
  shot "roles-$look-6-last-manager"
  tally service
  [ "$(count_requests PUT '^/api/11/settings/roles/[0-9]+/$')" -eq "$puts" ] ||
    die "roles $look: the last manager's role was saved without the question"
  press button @clinic_roles.clinicRolesCancel --in dialog "*"
  unseen label @clinic_roles.clinicRolesLastManagerTitle
  # A role with a member: the service refuses to delete it.
  control POST '{"clinic_id": 11, "user_id": 9001, "role_name_en": "Front desk lead"}' member-role
  press button "$(role_row "Front desk lead|مسؤول الاستقبال")"
  see field @clinic_roles.clinicRolesNameArLabel --text "مسؤول الاستقبال"
  press button @clinic_roles.clinicRolesDelete
  see label @clinic_roles.clinicRolesDeleteTitle
  shot "roles-$look-7-delete-question"
  press button @clinic_roles.clinicRolesDelete --in dialog "*"
  expect_request "the delete" DELETE '^/api/11/settings/roles/[0-9]+/$'
  expect_log "$user" "DELETE /11/settings/roles/[0-9]*/ → 4"
  unseen label @clinic_roles.clinicRolesDeleteTitle
  see button "$(role_row "Front desk lead|مسؤول الاستقبال")"
  shot "roles-$look-8-refused"
  # The doctor loses the right; the page reopened is for managers only.
  control POST '{"clinic_id": 11, "user_id": 101, "role_name_en": "Medical assistant"}' member-role
  press button @design_system.backButtonTooltip
  see label @settings.settingsLanguageTitle
  open_roles
  see label @clinic_roles.clinicRolesForbiddenTitle
  see label @clinic_roles.clinicRolesForbiddenMessage
  unseen button @clinic_roles.clinicRolesNewRole
  shot "roles-$look-9-managers-only"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
