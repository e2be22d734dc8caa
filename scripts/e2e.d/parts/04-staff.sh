# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e staff" runs it alone.
set -euo pipefail
# --- the staff page ---------------------------------------------------------------
# The one-clinic doctor opens Settings -> Staff in each look: the roster, the
# add dialog and its messages on an empty submit; then changes Zainab Ali's
# role, removes Hussein Kareem, adds a person with a new number and Dr. Omar
# Khalil, who has an account already (each with its message), and tries to
# add Zainab Ali again, refused above the open dialog. Last the local service
# moves the doctor to a role without the right to manage staff, and the page
# reopened shows its managers-only notice.
open_staff() { click "$(at "$1" 800)" 473; settle 2; }
# The dialogs' places, measured in a 1440 x 900 window; the Arabic layout is
# mirrored and a few pixels lower. The phone field stays left to right.
by_lang() { if [ "$1" = ar ]; then echo "$3"; else echo "$2"; fi; }
add_member() {
  local lang=$1 name=$2 phone=$3 role_y=$4 result=$5
  click "$(at "$lang" 1058)" 103
  settle
  click "$(at "$lang" 719)" "$(by_lang "$lang" 330 328)"
  xdotool type --delay 30 "$name"
  click 771 "$(by_lang "$lang" 410 411)"
  xdotool type --delay 30 "$phone"
  click "$(at "$lang" 719)" "$(by_lang "$lang" 490 494)"
  settle
  [ -n "$result" ] && [ "$result" != refused ] && shot "staff-$look-$result-role-picker" 0.5
  click "$(at "$lang" 719)" "$role_y"
  settle
  # Add shows the number and role once more; only Give access sends.
  local sent
  sent=$(requests_to POST /11/settings/members/)
  click "$(at "$lang" 815)" "$(by_lang "$lang" 628 638)"
  settle
  [ "$(requests_to POST /11/settings/members/)" -eq "$sent" ] || die "the add dialog gave access without its last step"
  [ "$result" = 7 ] && shot "staff-$look-7-confirm" 0.5
  click "$(at "$lang" 815)" "$(by_lang "$lang" 540 540)"
  wait_for 5 requests_beyond "$sent" POST /11/settings/members/ || die "Give access sent nothing"
}
for look in en-light en-dark ar-light ar-dark; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=staff-$look
  preset "$user" "$lang" "$dark"
  start_client "$user"
  sign_in 07701234567
  open_settings "$lang"
  open_staff "$lang"
  expect_log "$user" "push /clinic-members (from /)"
  shot "staff-$look-1-roster"
  click "$(at "$lang" 1055)" 104
  shot "staff-$look-2-add"
  click "$(at "$lang" 816)" 630
  shot "staff-$look-3-add-errors"
  click "$(at "$lang" 624)" "$(by_lang "$lang" 667 674)"
  settle
  # Zainab Ali (the second row) becomes the front desk lead (the picker's fourth row).
  click "$(at "$lang" 1049)" "$(by_lang "$lang" 255 258)"
  settle
  click "$(at "$lang" 719)" "$(by_lang "$lang" 459 464)"
  settle
  click "$(at "$lang" 719)" 833
  settle
  click "$(at "$lang" 810)" "$(by_lang "$lang" 525 530)"
  shot "staff-$look-4-role-changed" 0.5
  # Hussein Kareem (the third row) is removed after the question.
  click "$(at "$lang" 1099)" "$(by_lang "$lang" 335 339)"
  shot "staff-$look-5-remove-question"
  click "$(at "$lang" 810)" "$(by_lang "$lang" 494 499)"
  shot "staff-$look-6-removed" 0.5
  # A new number, then an account that exists already.
  add_member "$lang" "Sara Mahmoud" "07712345678" 773 7
  shot "staff-$look-8-added-new" 0.5
  add_member "$lang" "Omar Khalil" "07709876543" 653 ""
  shot "staff-$look-9-added-existing" 0.5
  # Zainab Ali's number again: refused, the dialog stays open with its input.
  add_member "$lang" "Zainab again" "07801112211" 773 refused
  shot "staff-$look-10-add-refused" 0.5
  click "$(at "$lang" 623)" "$(by_lang "$lang" 628 638)"
  settle
  # The doctor loses the right; the page reopened is for managers only.
  control POST '{"clinic_id": 11, "user_id": 101, "role_name_en": "Medical assistant"}' member-role ||
    die "the local service did not move the doctor"
  click "$(at "$lang" 330)" 44
  settle
  open_staff "$lang"
  shot "staff-$look-11-managers-only" 3
  stop_client
done
