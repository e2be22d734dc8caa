# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e roles" runs it alone.
set -euo pipefail
# --- the roles page ---------------------------------------------------------------
# The one-clinic doctor opens Settings -> Roles & permissions in each look: the
# first (standard) role and a new custom role, which it then creates; renames
# a standard one; tries to take clinic management from the only managing role
# (the question, which sends nothing), and to delete a role with members (the
# refusal); last, the local service moves the doctor to a role without the
# right and the page shows its managers-only notice. Each look has a fresh
# service, so each starts from the demo roles.
open_roles() { click "$(at "$1" 800)" 546; settle 2; }
roles_save() { click "$(at "$lang" 1169)" 866; settle 2; }
r_click() { click "$(at "$lang" "$1")" "$2"; }
for look in ${ROLES_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=roles-$look
  preset "$user" "$lang" "$dark"
  start_client "$user"
  sign_in 07701234567
  open_settings "$lang"
  open_roles "$lang"
  expect_log "$user" "push /clinic-roles (from /)"
  shot "roles-$look-1-standard"
  r_click 413 119
  xdotool type --delay 60 "ممرضة"
  r_click 866 230
  xdotool type --delay 40 "Nurse"
  r_click 600 420
  r_click 600 560
  shot "roles-$look-2-new-custom"
  roles_save
  wait_for 10 has_request '"method":"POST","path":"/api/11/settings/roles/"' || die "roles $look: the new role was not sent"
  shot "roles-$look-3-created"
  # The Secretary, a standard role, gets another English name.
  r_click 330 305
  r_click 866 230
  key End
  xdotool type --delay 40 " (front desk)"
  puts=$(count_requests PUT '^/api/11/settings/roles/[0-9]+/$' 'front desk')
  roles_save
  wait_for 10 requests_over "$puts" PUT '^/api/11/settings/roles/[0-9]+/$' 'front desk' ||
    die "roles $look: the new name was not sent"
  shot "roles-$look-4-renamed"
  # Clinic management taken from the doctor's role, the only managing one:
  # the question comes first and nothing is sent.
  r_click 330 178
  xdotool mousemove "$(at "$lang" 860)" 500 click --repeat 25 5
  settle
  shot "roles-$look-5-clinic-domain"
  r_click 600 720
  puts=$(count_requests PUT '^/api/11/settings/roles/[0-9]+/$')
  roles_save
  expect_shown "the last-manager question's Remove anyway ($look)" "$lang" dc2626 740 490 150 28 3000
  shot "roles-$look-6-last-manager"
  [ "$(count_requests PUT '^/api/11/settings/roles/[0-9]+/$')" -eq "$puts" ] ||
    die "roles $look: the last manager's role was saved without the question"
  r_click 624 504
  settle
  # A role with a member: the service refuses to delete it.
  control POST '{"clinic_id": 11, "user_id": 9001, "role_name_en": "Front desk lead"}' member-role
  r_click 330 368
  r_click 540 866
  shot "roles-$look-7-delete-question"
  r_click 815 504
  wait_for 10 has_log "$user" "DELETE /11/settings/roles/[0-9]*/ → 4" || die "roles $look: the delete was not refused"
  shot "roles-$look-8-refused" 0.5
  # The doctor loses the right; the page reopened is for managers only.
  control POST '{"clinic_id": 11, "user_id": 101, "role_name_en": "Medical assistant"}' member-role
  r_click 199 44
  settle
  open_roles "$lang"
  expect_lock_notice managers-only
  shot "roles-$look-9-managers-only"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
