# The steps the parts of scripts/e2e share: the session logs kept, waits, the
# local service, a client started, signed in and stopped, screenshots, clicks
# (at fixed and at found places), the service's controls and its request
# counts. Sourced by scripts/e2e once it has set root, port, the binaries,
# shots, work and pids.
set -euo pipefail
# Every run's session logs, whatever its part (a new part cannot be missed),
# and also when a step failed.
keep_logs() {
  local f user
  for f in "$work"/*/data/Orvessa/Orvessa/logs/session-*.log; do
    [ -e "$f" ] || continue
    user=${f#"$work"/}
    user=${user%%/*}
    cp "$f" "$shots/$user-$(basename "$f")"
  done
}
cleanup() {
  local rc=$? p
  # A command that failed under set -e says nothing by itself: the run names
  # where it stopped, so no part ends silently.
  if [ "$rc" -ne 0 ] && [ -z "$e2e_said" ]; then
    echo "e2e: FAILED: part ${e2e_running:-(none)} stopped${e2e_failed_at:+ at $e2e_failed_at} (status $rc)" >&2
  fi
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    p=${pids[i]}
    kill "$p" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  keep_logs 2>/dev/null || true
  rm -rf "$work"
}

step() { echo "e2e: $*"; }
e2e_said=""
die() { echo "e2e: FAILED: $*" >&2; e2e_said=1; exit 1; }
# The last command that failed where set -e stops the run (functions and
# subshells included, by set -E).
e2e_running=""
e2e_failed_at=""
set -E
trap 'e2e_failed_at="${BASH_SOURCE[0]#"$root"/}:$LINENO: $BASH_COMMAND"' ERR

# Waits up to $1 seconds for the command after it to succeed (by the clock:
# a slow command does not stretch the wait).
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  while true; do
    "$@" >/dev/null 2>&1 && return 0
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
# A printed file is read only once it is whole: the print engine writes it
# while the dialog closes, and a half-written PDF has no trailer yet (pdfinfo
# may still read one by rebuilding its table, complaining on its error output).
pdf_ready() {
  local f err
  for f in "$@"; do
    [ -s "$f" ] && [[ $(tail -c 32 "$f") == *%%EOF* ]] || continue
    err=$(pdfinfo "$f" 2>&1 >/dev/null) && [ -z "$err" ] && return 0
  done
  return 1
}

# The window manager keeps every window as large as the screen; a window
# is narrowed with it away and is full again when it comes back.
wm_pid=""
start_wm() {
  matchbox-window-manager -use_titlebar no >>"$work/wm.log" 2>&1 &
  wm_pid=$!
  pids+=("$wm_pid")
}
window_width() {
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid"
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=""
  fi
  xdotool windowsize "$window" "$1" 900
  wait_for 10 window_is "$1" || die "the window did not take the width $1"
}
window_is() { [ "$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')" = "$1" ]; }
window_full() {
  start_wm
  wait_for 10 wmctrl -m || die "no window manager"
  wait_for 10 window_is 1440 || die "the window did not fill the screen again"
}

# --- local service ------------------------------------------------------------
# A fresh one per run: it keeps a code request's 60 s cooldown per number.
port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
service_pid=""
start_service() {
  # The refresh tokens outlive a restart, so a client stays signed in.
  "$service" --port "$port" --demo --sessions "$work/sessions.json" >>"$shots/service.log" 2>&1 &
  service_pid=$!
  pids+=("$service_pid")
  wait_for 10 port_open || die "local service did not start"
}
stop_service() {
  kill "$service_pid"
  wait "$service_pid" 2>/dev/null || true
  wait_for 10 bash -c "! (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null" || die "local service did not stop"
}

# --- one client run -----------------------------------------------------------
# start_bus <home> <folder>: run_env for a program of that HOME, on a session
# bus of its own (its address kept in the folder) with the accessibility bus
# on it, which the program joins and screen.py reads.
start_bus() {
  local home=$1 keys=$2
  run_env=(env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
           XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=xcb
           PATH="$work/bin:$PATH")
  "${run_env[@]}" dbus-daemon --session --nofork --print-address=1 >"$keys/bus" 2>/dev/null &
  pids+=($!)
  wait_for 10 test -s "$keys/bus" || die "no session bus"
  run_env+=(DBUS_SESSION_BUS_ADDRESS="$(head -1 "$keys/bus")")
  "${run_env[@]}" /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  pids+=($!)
  wait_for 10 "${run_env[@]}" dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetNameOwner string:org.a11y.Bus || die "no accessibility bus"
}
# start_client <user> [NAME=value...]: the user's HOME keeps preferences and
# logs; the bus and keyring are new, so no session token survives from an
# earlier run. The assignments go to the client's environment.
client_pid=""
start_client() {
  local user=$1 home=$work/$1 keys
  client_user=$1
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  keys=$(mktemp -d "$work/keyring.XXXX")
  start_bus "$home" "$keys"
  # A throw-away keyring in its own folder, unlocked with a random password.
  head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n' |
    "${run_env[@]}" XDG_DATA_HOME="$keys" gnome-keyring-daemon --foreground --unlock --components=secrets \
      >/dev/null 2>&1 &
  pids+=($!)
  wait_for 10 "${run_env[@]}" dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetNameOwner string:org.freedesktop.secrets || die "keyring did not start"
  start_service
  "${run_env[@]}" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${@:2}" "$client" >"$work/client-$user.out" 2>&1 &
  client_pid=$!
  pids+=("$client_pid")
  wait_for 30 xdotool search --onlyvisible --pid "$client_pid" || die "no client window"
  window=$(xdotool search --onlyvisible --pid "$client_pid" | head -1)
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  wait_for 20 screen wait any '*' --timeout 0 || screen_failed "the client shows no control in its accessibility tree"
  [ -n "$e2e_tree" ] || settle
}

# Sets client_rc to the ended client's status, 0 for a clean exit (in this
# shell: a subshell cannot wait for it).
client_exit_status() {
  client_rc=0
  wait "$client_pid" || client_rc=$?
}
# client_failed <what>: the client's last output beside the shots, then the run stops.
client_failed() {
  tail -n 20 "$work/client-$client_user.out" >&2
  cp "$work/client-$client_user.out" "$shots/$client_user-client.out" 2>/dev/null || true
  die "the client of $client_user $1"
}

# Closes the window the way a user does, so the client shuts down cleanly.
stop_client() {
  wmctrl -i -c "$window"
  wait_for 20 bash -c "! kill -0 $client_pid" || die "client did not exit"
  client_exit_status
  [ "$client_rc" -eq 0 ] || client_failed "exited with status $client_rc"
  client_pid=""
  stop_service
}

# Animations (fades, staggered rows, the theme change) are a few hundred ms.
settle() { sleep "${1:-1}"; }

# What each part did, one line an event, for the figures the run prints at
# the end of a part: actions driven, checks on the screen, at the service and
# in the session log (and at the desktop: the clipboard, a folder opened),
# shots, shots with no check since the one before, and clicks at coordinates. A file, so steps run in a subshell count too.
tally() { echo "$1" >>"$work/tally"; }
tally_part() { echo "part $1" >>"$work/tally"; }
tally_report() {
  awk -v part="$1" '$1 == "part" { on = ($2 == part); last = "part"; next }
    on { n[$1]++; if ($1 == "shot") { if (last == "shot" || last == "part") { n["unchecked"]++; bare = bare " " $2 } }
         if ($1 != "action" && $1 != "coords") last = $1 }
    END { printf "e2e: %s: %d actions, %d checks on screen, %d at the service, %d in the log, %d shots (%d with no check since the one before), %d clicks at coordinates\n",
          part, n["action"], n["screen"], n["service"], n["log"], n["shot"], n["unchecked"], n["coords"]
          if (bare != "") print "e2e: " part ": shots with no check before them:" bare }' "$work/tally"
}

# A part read through the accessibility tree sets e2e_tree=1: its steps wait
# for what they did, so a shot's pause only lets a fade end. Parts that still
# click at fixed places keep the longer pauses they were written with.
e2e_tree=""
# A shot pictures a step already checked.
shot() {
  if [ -n "$e2e_tree" ]; then settle "${2:-0.4}"; else settle "${2:-1}"; fi
  tally "shot $1"
  # A picture of a window that is gone shows nothing: the run stops there.
  if [ -n "$client_pid" ] && ! kill -0 "$client_pid" 2>/dev/null; then
    client_exit_status
    client_failed "ended (status $client_rc) before screenshot $1"
  fi
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shots/$1.png"
  step "screenshot $1"
}


click() { tally coords; xdotool mousemove "$1" "$2" click 1; }
key() { xdotool key "$@"; }

# The sidebar stands at the start side: left in English, right in Arabic.
sidebar_x() { if [ "$1" = ar ]; then echo $((1440 - $2)); else echo "$2"; fi; }
toggle_theme() { click "$(sidebar_x "$1" 95)" 789; }
# open_clinic_switch <clinic>: the sidebar's clinic block (its initial, the clinic, the role).
open_clinic_switch() { press button "~^\\S+ $1 "; }
# The sign-in screen's language switch.
pick_language() {
  local option=English
  [ "$1" = ar ] && option=العربية
  press radio "$option"
  see_state radio "$option" checked
}
park_pointer() { xdotool mousemove 1439 899; }

# The phone number goes into the field named by its label; Enter sends the
# code. The code step shows once the service has answered, and the boxes take
# the code and submit the sixth digit by themselves.
sign_in() {
  park_pointer
  send_code "$@"
}
# A second argument names a screenshot of the code step, taken before the
# code is typed.
send_code() {
  local asked verified
  asked=$(requests_to POST /auth/otp/request/)
  verified=$(requests_to POST /auth/otp/verify/)
  type_into field @auth.loginPhoneLabel "$1"
  key Return
  expect_more_requests "$asked" "the code request" POST '^/api/auth/otp/request/$'
  see label @auth.loginCodeSentTo --timeout 30
  unseen field @auth.loginPhoneLabel
  [ -z "${2:-}" ] || shot "$2"
  type_into field '*' 123456 --nth 1
  expect_more_requests "$verified" "the code" POST '^/api/auth/otp/verify/$'
  unseen label @auth.loginCodeSentTo --timeout 30
  [ -n "$e2e_tree" ] || settle 2
}
# choose_clinic <clinic>: the picker's row of that clinic, then its Select.
choose_clinic() {
  park_pointer
  see label @account.clinicPickerTitle
  press label "$1"
  press any @account.clinicPickerSelect
  unseen label @account.clinicPickerTitle
  [ -n "$e2e_tree" ] || settle 2
}
# The shell shows its sidebar (its entries have no role of their own yet).
see_shell() { see any @shell.shellTabQueue; }

# Settings and the pages it opens, at their places in the 1440 x 900 window
# (mirrored in Arabic, like the sidebar).
at() { if [ "$1" = ar ]; then echo $((1440 - $2)); else echo "$2"; fi; }
open_settings() { press any @shell.shellTabSettings; see label @settings.settingsLanguageTitle; }
scroll_down() { xdotool mousemove 800 500 click --repeat 15 5; settle; }
# The switches and rows of Settings: an option is pressed and then shows as chosen.
settings_click() {
  local lang=$1 option
  case $2 in
    english) option=English ;;
    arabic) option=العربية ;;
    light) option=@settings.settingsThemeLight ;;
    dark) option=@settings.settingsThemeDark ;;
    a4) option=A4 ;;
    diagnostics) press label @settings.settingsDiagnosticsTitle; see label @diagnostics.diagnosticsTitle; return ;;
    sign-out) press label @settings.settingsSignOutTitle; return ;;
  esac
  press radio "$option"
  see_state radio "$option" checked
}
# The clinical data row, with the list at its top and the three manager rows.
open_clinical_data() {
  press label @settings.settingsClinicalDataTitle
  unseen label @settings.settingsLanguageTitle
  see label @clinical_settings.clinicalSettingsTitle
  [ -n "$e2e_tree" ] || settle 2
}
diagnostics_back() { press any @design_system.backButtonTooltip; unseen label @diagnostics.diagnosticsTitle; }
clinical_back() { press any @design_system.backButtonTooltip; see label @settings.settingsLanguageTitle; }
# Stored preferences reach the file when the client writes them: waited for.
expect_pref() {
  tally log
  wait_for 10 grep -q -- "$2" "$work/$1/data/Orvessa/Orvessa/preferences.ini" || die "preferences of $1 lack: $2"
}

# Readers like grep -q stop at their first match: cat losing its pipe then is no failure.
logs_of() { cat "$work/$1"/data/Orvessa/Orvessa/logs/session-*.log || [ $? -eq 141 ]; }
# A line is looked for until it comes (a busy machine writes late), never once.
has_log() { logs_of "$1" | grep -q -- "$2"; }
expect_log() { tally log; wait_for 15 has_log "$1" "$2" || die "session log of $1 lacks: $2"; }
log_count() { logs_of "$1" | grep -c -- "$2" || true; }
log_reached() { [ "$(log_count "$1" "$2")" -ge "$3" ]; }
# patient_texts <file>: the names, phones, notes and letters of every patient
# the running local service holds, one a line, into the file.
patient_texts() {
  curl -fsS "http://127.0.0.1:$port/__fake/patient-texts" |
    python3 -c 'import json, sys; [print(t) for t in json.load(sys.stdin) if t.strip()]' >"$1"
  [ -s "$1" ] || die "the local service names no patient texts"
}
# expect_no_patient_texts <user> <file>: none of the file's lines is in the
# user's session logs.
expect_no_patient_texts() {
  local found
  found=$(logs_of "$1" | grep -F -o -f "$2" | sort -u | head -5 || true)
  [ -z "$found" ] || die "session log of $1 holds patient data: $(echo "$found" | paste -sd '|')"
}
# The count is waited for (a busy machine writes late), then must be exact.
expect_count() {
  local n
  tally log
  wait_for 15 log_reached "$1" "$2" "$3" || true
  n=$(log_count "$1" "$2")
  [ "$n" -eq "$3" ] || die "session log of $1 has $n lines with \"$2\", expected $3"
}

# Preferences as the client stores them, for runs that start in a language
# and theme.
preset() {
  mkdir -p "$work/$1/data/Orvessa/Orvessa"
  printf '[General]\nlocale=s, %s\nisDark=b, %s\n' "$2" "$3" >"$work/$1/data/Orvessa/Orvessa/preferences.ini"
}

# The local service's controls: control_answer <method> <json> <name> prints
# the answer, control keeps it quiet.
control_answer() { curl -fsS -X "$1" -H 'Content-Type: application/json' -d "$2" "http://127.0.0.1:$port/__fake/$3"; }
control() { control_answer "$@" >/dev/null; }
# count_requests <method> <path pattern> [body pattern]: how many requests the
# service has had whose path (and body, as JSON) match the patterns.
count_requests() {
  curl -fsS "http://127.0.0.1:$port/__fake/requests" | python3 -c '
import json, re, sys
m, path, body = sys.argv[1], sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None
print(sum(1 for r in json.load(sys.stdin) if r["method"] == m and re.search(path, r["path"])
          and (body is None or re.search(body, json.dumps(r["body"], ensure_ascii=False)))))' "$@"
}
# requests_to <method> <path>: how many such requests the service has had.
requests_to() {
  curl -fsS "http://127.0.0.1:$port/__fake/requests" | { grep -o "\"method\":\"$1\",\"path\":\"/api$2\"" || true; } | wc -l
}
# requests_beyond <count> <method> <path>: more than that many by now.
requests_beyond() { [ "$(requests_to "$2" "$3")" -gt "$1" ]; }

# Every request the service has had, as JSON.
requests_log() { curl -fsS "http://127.0.0.1:$port/__fake/requests"; }
# has_request <pattern>: the log holds it (grep reads it all: a reader that
# stopped at the first match would fail curl's write under pipefail).
has_request() { requests_log | grep -- "$1" >/dev/null; }
# The sidebar's tabs, from the top: queue 0 ... settings 5.
open_tab() { click "$(sidebar_x "$1" 95)" $((107 + 44 * $2)); }
# The header's rule stands between the refresh button and the day chip, which
# is as wide as its day: it is found on the screen by its colour.
refresh_x() {
  local lang=$1 dark=$2 rule x
  rule=$([ "$dark" = true ] && echo "36 42 49" || echo "228 230 223")
  x=$(xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut -left 0 -top 43 -width 1440 -height 1 | pnmtoplainpnm |
    tail -n +4 | tr -s ' \n' '\n' | grep -v '^$' | paste -d ' ' - - - | grep -n -x "$rule" | head -1 | cut -d: -f1)
  [ -n "$x" ] || die "no header rule on the screen"
  if [ "$lang" = ar ]; then echo $((x - 1 + 33)); else echo $((x - 1 - 33)); fi
}

# A local build opens a demo patient's visit page straight from the
# environment: patient 1101 of the one-clinic user's clinic has an open visit.
# fake_post <control> <json>: a control of the local service that must be taken.
fake_post() {
  curl -sf -X POST -H 'Content-Type: application/json' -d "$2" "http://127.0.0.1:$port/__fake/$1" >/dev/null ||
    die "local service refused $1"
}
# route_opened <user> <route> [tries]: waits for the page the local route
# switch opens once the shell shows (later on a busy machine), then parks the
# pointer.
route_opened() {
  local i
  for i in $(seq "${3:-20}"); do
    logs_of "$1" | grep -q -- "local route switch opens $2" && break
    settle 0.5
  done
  expect_log "$1" "local route switch opens $2"
  park_pointer
}
open_visit() {
  start_client "$1" ORVESSA_OPEN_ROUTE=/patient-visits/1101
  [ -n "${2:-}" ] && fake_post scripts "$2"
  sign_in 07701234567
  route_opened "$1" /patient-visits/1101
}
# visit_check_in <patient> <age> <shot>: on the Queue tab, the check-in
# button of the patient's card (named by the label the local service's
# clinics give their check-in stage) opens the check-in sheet; an age typed
# and saved checks the patient in, at the service too.
visit_check_in() {
  local sheet=@clinical.clinicalRecordTitle recorded stage=Check-in
  [ "$lang" = ar ] && stage=الاستقبال
  recorded=$(count_requests POST '/patients/[0-9]+/data-entry-events/$')
  press button "$stage" --in item "~$1"
  see dialog "$sheet"
  type_into field @clinical.clinicalAgeHint "$2" --in dialog "$sheet"
  see field @clinical.clinicalAgeHint --text "$2" --in dialog "$sheet"
  park_pointer
  shot "$3"
  press button @clinical.clinicalRecordSave --in dialog "$sheet"
  expect_more_requests "$recorded" "the age at check-in" POST '/patients/[0-9]+/data-entry-events/$' '"dob_estimated_v1"'
  unseen dialog "$sheet"
}
# requests_over <count> <method> <path pattern> [body pattern]: more than that many by now.
requests_over() { local n=$1; shift; [ "$(count_requests "$@")" -gt "$n" ]; }
# The next answer of the service to <method> <path pattern> (as /__fake/scripts
# takes it) fails with 500, or comes after <ms> (4 s unless given).
scripted_failure() {
  control POST "{\"method\": \"$1\", \"path\": \"$2\", \"status\": 500, \"body\": {\"code\": \"SERVER_ERROR\"}, \"times\": 1}" scripts ||
    die "the local service took no failure for $1 $2"
}
scripted_hold() {
  control POST "{\"method\": \"$1\", \"path\": \"$2\", \"delay_ms\": ${3:-4000}, \"times\": 1}" scripts ||
    die "the local service took no hold for $1 $2"
}
# answered <user> <count before> <what>: waits for one more line with <what>
# (the client's log of an answer, e.g. "POST /11/queue/[0-9]*/pay/ → 500").
answered() {
  wait_for 20 log_reached "$1" "$3" $(($2 + 1)) || die "session log of $1 has no new answer: $3"
}

# --- what the screen shows ------------------------------------------------------
# A dialog or a sheet drawn over the window sends nothing: its step waits for
# its colours on the screen instead. pixels_of <colour> <left> <top> <width>
# <height>: how many pixels of the region have the colour (hex RRGGBB; a step
# of 3 either way in each channel, for the blending at an edge).
pixels_of() {
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut -left "$2" -top "$3" -width "$4" -height "$5" | python3 -c '
import re, sys
data = sys.stdin.buffer.read()
m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
w, h = int(m.group(1)), int(m.group(2))
px = data[m.end():m.end() + 3 * w * h]
want = bytes.fromhex(sys.argv[1])
print(sum(1 for i in range(0, len(px), 3) if all(abs(px[i + k] - want[k]) <= 3 for k in range(3))))' "$1"
}
# colour_y <colour> <x> <top> <bottom>: the middle of the first run of the
# colour (hex RRGGBB, a step of 3 as above) down the screen's column x between
# top and bottom; fails when the column has none. For a control whose place
# follows the content above it.
colour_y() {
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut -left "$2" -top "$3" -width 1 -height $(($4 - $3)) | python3 -c '
import re, sys
data = sys.stdin.buffer.read()
m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
h = int(m.group(2))
px = data[m.end():m.end() + 3 * h]
want = bytes.fromhex(sys.argv[1])
hit = [all(abs(px[3 * y + k] - want[k]) <= 3 for k in range(3)) for y in range(h)]
if True not in hit:
    sys.exit(1)
start = hit.index(True)
end = start
while end + 1 < h and hit[end + 1]:
    end += 1
print(int(sys.argv[2]) + (start + end) // 2)' "$1" "$3"
}
# shows <lang> <colour> <x> <y> <w> <h> [least]: the region (given for
# English, mirrored in Arabic) holds at least that many pixels (20) of the colour.
shows() {
  local left=$3
  [ "$1" = ar ] && left=$((1440 - $3 - $5))
  [ "$(pixels_of "$2" "$left" "$4" "$5" "$6")" -ge "${7:-20}" ]
}
hides() { ! shows "$@"; }
# tone <light> <dark>: the colour of the look being driven ($dark).
tone() { if [ "$dark" = true ]; then echo "$2"; else echo "$1"; fi; }
# expect_lock_notice <name>: a page's notice for those without the right,
# its lock tile and the lock on it in the middle of the page ($look, $lang, $dark).
expect_lock_notice() {
  expect_shown "the $1 notice's tile ($look)" "$lang" "$(tone f0f1ec 222932)" 690 310 60 60 3000
  expect_shown "the $1 notice's lock ($look)" "$lang" "$(tone 7a7f76 9aa197)" 690 310 60 60 100
}
# The screen and the window's tree a failed step found, beside the shots; the
# run stops naming the part, the look and what was missing.
screen_failed() {
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shots/failed-screen.png" || true
  [ -z "$client_pid" ] || screen dump "$shots/failed-tree.txt" 2>/dev/null || true
  die "part ${e2e_running:-(none)}, look ${look:-(none)}: $1 (build/e2e-shots/failed-screen.png, failed-tree.txt)"
}
# expect_shown <what> <lang> <colour> <x> <y> <w> <h> [least]: waited for;
# the run stops with what was missing.
expect_shown() {
  local what=$1
  tally screen
  shift
  wait_for 15 shows "$@" || screen_failed "the screen does not show $what"
}
# expect_gone <what> <lang> <colour> <x> <y> <w> <h> [least]: the colour leaves the region.
expect_gone() {
  local what=$1
  tally screen
  shift
  wait_for 15 hides "$@" || screen_failed "the screen still shows $what"
}

# --- the accessibility tree -----------------------------------------------------
# screen <command> <role> <name> [options]: scripts/e2e.d/screen.py on the
# running client, names in the language of the look ($lang).
screen() {
  "${run_env[@]}" ORV_E2E_PID="$client_pid" ORV_E2E_LANG="${lang:-en}" /usr/bin/python3 \
    "$root/scripts/e2e.d/screen.py" "$@"
}
# ui <command> <role> <name> [options]: a step through the tree that must
# succeed; its output, if any, on stdout.
ui() {
  local out rc=0
  out=$(screen "$@") || rc=$?
  [ "$rc" -eq 0 ] || screen_failed "${out:-screen.py $* failed with status $rc}"
  [ -z "$out" ] || printf '%s\n' "$out"
}
# say @area.key [--rx]: the catalogue's text in the look's language, for a
# name made of several texts (with --rx escaped: "~^$(say @a.b --rx) ").
say() { ORV_E2E_LANG="${lang:-en}" /usr/bin/python3 "$root/scripts/e2e.d/screen.py" text "$@"; }
# press <role> <name> [options]: the control is found and pressed.
press() { tally action; ui press "$@"; }
# see <role> <name> [options]: waits for the control (with --text, for its text).
see() { tally screen; ui wait "$@"; }
# unseen <role> <name> [options]: waits until no such control shows.
unseen() { tally screen; ui gone "$@"; }
# see_state <role> <name> <state> [options]: waits for the state ("!state" for its end).
see_state() { tally screen; ui state "$@"; }
# read_ui <role> <name> [options]: what the control shows.
read_ui() { ui read "$@"; }
# type_into <role> <name> <text> [options]: the field takes the focus, then the
# keys (slowly: characters outside the keyboard's map are remapped each time).
type_into() {
  local role=$1 name=$2 text=$3
  shift 3
  tally action
  ui focus "$role" "$name" "$@"
  xdotool type --delay 60 "$text"
}
# centre_of <role> <name> [options]: the control's centre, "x y", for the
# gestures the tree has no action for (a drag).
centre_of() { ui find "$@" | awk '{ print $1 + int($3 / 2), $2 + int($4 / 2) }'; }
# Checks elsewhere, counted as such.
expect_request() { # <what> <method> <path pattern> [body pattern]: one more such request by now... or any
  local what=$1
  shift
  tally service
  wait_for 20 requests_over 0 "$@" || screen_failed "the local service had no request $* ($what)"
}
# expect_more_requests <count before> <what> <method> <path pattern> [body pattern]
expect_more_requests() {
  local before=$1 what=$2
  shift 2
  tally service
  wait_for 20 requests_over "$before" "$@" || screen_failed "the local service had no new request $* ($what)"
}
