# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e conversations" runs it alone.
set -euo pipefail
# --- conversations ------------------------------------------------------------
# The one-clinic doctor's demo inbox: Zainab Kareem's long thread open for
# replies (newest first), Omar Haddad's that takes templates only, and a
# one-way conversation without a name. The window is at least 960 wide, so
# only the wide layout shows here; the narrow one and its thread page are
# covered by the offscreen tests. In each look: the placeholders while the
# service holds its snapshot, the select prompt, a thread beside the inbox,
# a reply pending then sent, the template-only banner, and a refused send
# offering Resend.
open_tab_at() { click "$(sidebar_x "$1" 95)" $((107 + 44 * $2)); }
# Inbox rows from the top, 72 high under the 60 high header; the inbox is
# the 348 next to the sidebar.
open_row() { click "$(at "$1" 420)" $((102 + 72 * $2)); settle 2; }
type_reply() { click "$(at "$1" 990)" 868; xdotool type --delay 30 "$2"; }
send_reply() { click "$(at "$1" 1406)" 868; }
for look in en-light en-dark ar-light ar-dark; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=conv-$look
  preset "$user" "$lang" "$dark"
  start_client "$user"
  control POST '{"hold": true}' conversation-snapshots || die "the local service did not hold its snapshots"
  sign_in 07701234567
  expect_log "$user" "push / (from -)"
  park_pointer
  open_tab_at "$lang" 4
  park_pointer
  shot "conv-$look-1-loading"
  control POST '{"hold": false}' conversation-snapshots || die "the local service did not let its snapshots go"
  shot "conv-$look-2-select-prompt"
  open_row "$lang" 0
  park_pointer
  shot "conv-$look-3-thread"
  # A reply answered after 3 s (the service stores nothing meanwhile, so no
  # live copy comes first) shows its clock, then its tick.
  control POST "{\"method\": \"POST\", \"path\": \"/11/conversations/1101/messages/\", \"delay_ms\": 3000, \"times\": 1,
    \"status\": 201, \"body\": {\"id\": 990001, \"conversation_id\": 1101, \"direction\": \"outbound\",
    \"body\": \"See you tomorrow at 10\", \"message_type\": \"freeform\", \"status\": \"sent\",
    \"created_at\": \"$(date -u +%FT%TZ)\"}}" scripts
  # A typed reply starts at the page's start edge, in either script.
  if [ "$lang" = ar ]; then
    type_reply "$lang" "أراك غدا"
    shot "conv-$look-4-reply-typed-arabic" 0.5
    key ctrl+a BackSpace
  fi
  type_reply "$lang" "See you tomorrow at 10"
  shot "conv-$look-4-reply-typed" 0.5
  send_reply "$lang"
  park_pointer
  shot "conv-$look-4-reply-pending" 0.5
  settle 3
  shot "conv-$look-5-reply-sent"
  # Refused: the message stays with Not sent and Resend.
  control POST '{"method": "POST", "path": "/11/conversations/1101/messages/", "status": 503, "body": {}, "times": 1}' scripts
  type_reply "$lang" "Please bring your last results"
  send_reply "$lang"
  park_pointer
  shot "conv-$look-6-resend"
  open_row "$lang" 1
  park_pointer
  shot "conv-$look-7-template-only"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
