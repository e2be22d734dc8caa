# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e contacts" runs it alone.
set -euo pipefail
# --- contacts -------------------------------------------------------------------
# The contacts page, opened by the local route switch once the shell shows:
# the one-clinic user's demo directory (a clinic contact's detail, its delete
# question, a personal contact, the add form after an empty Save), then the
# three-clinic user's empty one; each look on this screen and on a second one
# of the main window's smallest size, 960 × 640. Positions are the page's own
# geometry: the content is 832 wide in the middle, the list 340 wide at the
# start side, the first row's middle 176 from the top.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 960x640x24 -nolisten tcp >"$work/xvfb-small.log" 2>&1 &
pids+=($!)
read -r -t 10 -u "$displayfd" small_number || die "the small Xvfb did not start"
exec {displayfd}>&-
wide_display=$DISPLAY
small_display=:$small_number
export DISPLAY=$small_display
matchbox-window-manager -use_titlebar no >"$work/wm-small.log" 2>&1 &
pids+=($!)
wait_for 10 wmctrl -m || die "no window manager on the small screen"
export DISPLAY=$wide_display
# <lang> <screen width> <offset from the content's start edge>: x on screen
content_x() {
  local left=$((($2 - 832) / 2))
  if [ "$1" = ar ]; then echo $((left + 832 - $3)); else echo $((left + $3)); fi
}
# <look> <lang> <size> <width> <height>
contacts_pages() {
  local look=$1 lang=$2 size=$3 w=$4 h=$5
  click "$(content_x "$lang" "$w" 170)" 176
  shot "contacts-detail-$look-$size"
  click "$(content_x "$lang" "$w" $((832 - 46)))" 134
  shot "contacts-delete-$look-$size"
  key Escape
  click "$(content_x "$lang" "$w" 170)" $((176 + 5 * 54))
  shot "contacts-personal-$look-$size"
  click "$(content_x "$lang" "$w" $((832 - 93)))" $((h - 32 - 37))
  settle
  # Typed notes start at the page's start edge, in either script.
  click "$(content_x "$lang" "$w" 600)" 466
  if [ "$lang" = ar ]; then xdotool type --delay 60 "يفضل التواصل صباحا"; else xdotool type --delay 40 "Prefers morning calls"; fi
  click "$(content_x "$lang" "$w" 697)" 546
  park_pointer
  shot "contacts-add-$look-$size"
}
for look in en-light en-dark ar-light ar-dark; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  for size in wide small; do
    w=1440
    h=900
    export DISPLAY=$wide_display
    if [ "$size" = small ]; then
      w=960
      h=640
      export DISPLAY=$small_display
    fi
    user=contacts-$look-$size
    preset "$user" "$lang" "$dark"
    start_client "$user" ORVESSA_OPEN_ROUTE=/contacts
    sign_in 07701234567
    wait_for 20 has_log "$user" "push /contacts (from /)" || die "$user: the contacts page did not open"
    settle 2
    contacts_pages "$look" "$lang" "$size" "$w" "$h"
    stop_client
    user=contacts-empty-$look-$size
    preset "$user" "$lang" "$dark"
    start_client "$user" ORVESSA_OPEN_ROUTE=/contacts
    sign_in 07709876543
    choose_clinic "Khalil Heart Centre"
    wait_for 20 has_log "$user" "push /contacts (from /)" || die "$user: the contacts page did not open"
    park_pointer
    shot "contacts-empty-$look-$size" 2
    stop_client
  done
done
export DISPLAY=$wide_display
