# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e session" runs it alone.
set -euo pipefail
e2e_tree=1
# --- the scripted session -------------------------------------------------------
# Diagnostics opens from the sign-in screen, signed out.
start_client flow
see field @auth.loginPhoneLabel
see label @auth.loginSubtitle
shot flow-1-signin
press any @design_system.diagnosticsButton
see label @diagnostics.diagnosticsTitle
expect_log flow "push /diagnostics (from /auth)"
shot flow-1-diagnostics-signed-out
diagnostics_back
# A new user with one clinic signs in and lands in the shell.
sign_in 07701234567
see_shell
expect_log flow "push / (from -)"
shot flow-2-shell-one-clinic
# Settings: language, theme and paper size, each stored at once.
open_settings
shot flow-3-settings
scroll_down
settings_click en arabic
expect_pref flow "locale=s, ar"
lang=ar see label @settings.settingsTitle
shot flow-3-settings-arabic
scroll_down
settings_click ar english
expect_pref flow "locale=s, en"
see label @settings.settingsTitle
scroll_down
settings_click en dark
expect_pref flow "isDark=b, true"
see any @shell.shellLightMode
shot flow-3-settings-dark
settings_click en light
settings_click en a4
expect_pref flow "paperSize=s, a4"
# Diagnostics from Settings: verbose logging, the logs folder, the latest log.
settings_click en diagnostics
expect_log flow "push /diagnostics (from /)"
press check @diagnostics.diagnosticsVerboseLogging
see_state check @diagnostics.diagnosticsVerboseLogging checked
expect_pref flow "verboseLogging=b, true"
shot flow-4-diagnostics-verbose
press button @diagnostics.diagnosticsOpenLogsFolder
tally desktop
wait_for 10 test -s "$work/opened" || die "the logs folder was not opened"
grep -q "$work/flow/data/Orvessa/Orvessa/logs" "$work/opened" || die "another folder was opened: $(cat "$work/opened")"
press button @diagnostics.diagnosticsCopyLatestLog
clipboard_has() { xclip -o -selection clipboard -t text/uri-list | grep -- "$1" >/dev/null; }
tally desktop
wait_for 10 clipboard_has "file://$work/flow/data/Orvessa/Orvessa/logs/session-" ||
  die "the clipboard does not hold the latest log"
shot flow-4-diagnostics-copied
diagnostics_back en
# Signing out from Settings asks first; sign-in follows.
scroll_down
settings_click en sign-out
see label @settings.settingsSignOutQuestion
shot flow-5-sign-out-question
press button @settings.settingsSignOutTitle --in dialog @settings.settingsSignOutTitle
see field @auth.loginPhoneLabel
expect_count flow "push /auth (from -)" 2
# The three-clinic user, in Arabic from the language switch, in clinic 23:
# no administration rows there.
pick_language ar
lang=ar
see label @auth.loginSubtitle
shot flow-6-signin-arabic
sign_in 07709876543
see label @account.clinicPickerTitle
expect_log flow "push /clinic-picker"
shot flow-6-picker
choose_clinic "Erbil Polyclinic"
see_shell
expect_count flow "push / (from -)" 2
open_settings
unseen label @settings.settingsStaffTitle
shot flow-7-settings-front-desk
press any @shell.shellDarkMode
see any @shell.shellLightMode
shot flow-8-shell-dark
open_clinic_switch "Erbil Polyclinic"
see label @account.clinicPickerTitle
expect_log flow "push /clinic-picker (from /)"
shot flow-8-clinic-switch
choose_clinic "Khalil Heart Centre"
see_shell
shot flow-9-shell-other-clinic
stop_client
expect_count flow "=== CLEAN SHUTDOWN" 1

# --- sign-in, picker and shell in each language and theme -----------------------
for look in en-light en-dark ar-light ar-dark; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  preset "$look" "$lang" "$dark"
  start_client "$look"
  see field @auth.loginPhoneLabel
  see label @auth.loginSubtitle
  shot "signin-$look"
  sign_in 07709876543 "signin-code-$look"
  see label @account.clinicPickerTitle
  see label "Erbil Polyclinic"
  expect_log "$look" "push /clinic-picker (from -)"
  shot "picker-$look"
  choose_clinic "Khalil Heart Centre"
  see_shell
  expect_log "$look" "push / (from -)"
  shot "shell-$look"
  stop_client
  expect_log "$look" "startup complete, launching UI ("
  expect_log "$look" "=== CLEAN SHUTDOWN"
done
