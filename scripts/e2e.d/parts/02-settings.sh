# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e settings" runs it alone.
set -euo pipefail
e2e_tree=1
# --- Settings, Diagnostics and clinical data in each language and theme --------
for look in en-light en-dark ar-light ar-dark; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=settings-$look
  preset "$user" "$lang" "$dark"
  start_client "$user"
  sign_in 07701234567
  see_shell
  open_settings
  shot "settings-$look"
  open_clinical_data "$lang"
  shot "clinical-$look"
  clinical_back "$lang"
  scroll_down
  see label @settings.settingsSignOutTitle
  shot "settings-end-$look"
  settings_click "$lang" diagnostics
  shot "diagnostics-$look"
  diagnostics_back "$lang"
  scroll_down
  settings_click "$lang" sign-out
  see label @settings.settingsSignOutQuestion
  shot "sign-out-$look"
  key Escape
  unseen label @settings.settingsSignOutQuestion
  stop_client
done
