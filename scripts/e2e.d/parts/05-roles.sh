# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e roles" runs it alone.
set -euo pipefail
# --- the roles page ---------------------------------------------------------------
# The one-clinic doctor opens Settings -> Roles & permissions in each look: the
# first (standard) role and a new custom role. In English light it then creates
# that role, renames a standard one, tries to take clinic management from the
# only managing role (the question), and to delete a role with members (the
# refusal); last, the local service moves the doctor to a role without the
# right and the page shows its managers-only notice.
open_roles() { click "$(at "$1" 800)" 546; settle 2; }
roles_save() { click "$(at "$lang" 1169)" 866; settle 2; }
for look in en-light en-dark ar-light ar-dark; do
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
  click "$(at "$lang" 413)" 119
  if [ "$look" = en-light ]; then
    xdotool type --delay 60 "ممرضة"
    click "$(at "$lang" 866)" 230
    xdotool type --delay 40 "Nurse"
    click "$(at "$lang" 600)" 420
    click "$(at "$lang" 600)" 560
  fi
  shot "roles-$look-2-new-custom"
  if [ "$look" = en-light ]; then
    roles_save
    shot "roles-$look-3-created"
    # The Secretary, a standard role, gets another English name.
    click "$(at "$lang" 330)" 305
    click "$(at "$lang" 866)" 230
    key End
    xdotool type --delay 40 " (front desk)"
    roles_save
    shot "roles-$look-4-renamed"
    # Clinic management taken from the doctor's role, the only managing one.
    click "$(at "$lang" 330)" 178
    xdotool mousemove "$(at "$lang" 860)" 500 click --repeat 25 5
    settle
    shot "roles-$look-5-clinic-domain"
    click "$(at "$lang" 600)" 720
    roles_save
    shot "roles-$look-6-last-manager"
    click "$(at "$lang" 624)" 504
    settle
    # A role with a member: the service refuses to delete it.
    control POST '{"clinic_id": 11, "user_id": 9001, "role_name_en": "Front desk lead"}' member-role
    click "$(at "$lang" 330)" 368
    click "$(at "$lang" 540)" 866
    shot "roles-$look-7-delete-question"
    click "$(at "$lang" 815)" 504
    shot "roles-$look-8-refused" 0.5
    # The doctor loses the right; the page reopened is for managers only.
    control POST '{"clinic_id": 11, "user_id": 101, "role_name_en": "Medical assistant"}' member-role
    click "$(at "$lang" 199)" 44
    settle
    open_roles "$lang"
    shot "roles-$look-9-managers-only"
  fi
  stop_client
done
