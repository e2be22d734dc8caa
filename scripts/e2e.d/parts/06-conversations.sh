# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e conversations" runs it alone.
set -euo pipefail
e2e_tree=1
# --- conversations ------------------------------------------------------------
# The one-clinic doctor's demo inbox: Zainab Kareem's long thread open for
# replies (newest first), Omar Haddad's that takes templates only, and a
# one-way conversation without a name. The window is at least 960 wide, so
# only the wide layout shows here; the narrow one and its thread page are
# covered by the offscreen tests. In each look: the placeholders while the
# service holds its snapshot, the select prompt, a thread beside the inbox,
# a reply pending then sent, the template-only banner, and a refused send
# offering Resend.
inbox=@conversations.conversationsInboxTitle
# An inbox row, named by the chat, its last message and its time.
chat() { echo "~^$1 "; }
# type_reply <text>: the composer takes the text and shows it.
type_reply() {
  type_into field @conversations.conversationsTypeMessage "$1"
  see field @conversations.conversationsTypeMessage --text "$1"
}
# send_reply: Send empties the composer (an empty field reads as its hint).
send_reply() {
  press button @conversations.conversationsSend
  see field @conversations.conversationsTypeMessage --text @conversations.conversationsTypeMessage
}
sends='^/api/11/conversations/1101/messages/$'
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
  press tab @shell.shellTabConversations
  see label "$inbox"
  unseen item "$(chat "Zainab Kareem")" --timeout 0
  shot "conv-$look-1-loading"
  control POST '{"hold": false}' conversation-snapshots || die "the local service did not let its snapshots go"
  see item "$(chat "Zainab Kareem")" --in list "$inbox"
  see item "$(chat "Omar Haddad")" --in list "$inbox"
  see label @conversations.conversationsSelectTitle
  shot "conv-$look-2-select-prompt"
  press item "$(chat "Zainab Kareem")"
  see label "Zainab Kareem" --text "Zainab Kareem"
  see list @conversations.conversationsMessagesName
  see field @conversations.conversationsTypeMessage
  unseen label @conversations.conversationsSelectTitle
  shot "conv-$look-3-thread"
  # A reply answered after 3 s (the service stores nothing meanwhile, so no
  # live copy comes first) shows its clock, then its tick.
  control POST "{\"method\": \"POST\", \"path\": \"/11/conversations/1101/messages/\", \"delay_ms\": 3000, \"times\": 1,
    \"status\": 201, \"body\": {\"id\": 990001, \"conversation_id\": 1101, \"direction\": \"outbound\",
    \"body\": \"See you tomorrow at 10\", \"message_type\": \"freeform\", \"status\": \"sent\",
    \"created_at\": \"$(date -u +%FT%TZ)\"}}" scripts
  # A typed reply starts at the page's start edge, in either script.
  if [ "$lang" = ar ]; then
    type_reply "أراك غدا"
    shot "conv-$look-4-reply-typed-arabic"
    key ctrl+a BackSpace
    see field @conversations.conversationsTypeMessage --text @conversations.conversationsTypeMessage
  fi
  type_reply "See you tomorrow at 10"
  shot "conv-$look-4-reply-typed"
  sent=$(count_requests POST "$sends" "See you tomorrow at 10")
  answers=$(log_count "$user" "POST /11/conversations/1101/messages/ → 201")
  send_reply
  expect_more_requests "$sent" "the reply" POST "$sends" "See you tomorrow at 10"
  shot "conv-$look-4-reply-pending"
  answered "$user" "$answers" "POST /11/conversations/1101/messages/ → 201"
  # (The bubbles are painted, not in the tree: the scripted answer stores
  # nothing, so the inbox keeps its last line.)
  see list @conversations.conversationsMessagesName
  shot "conv-$look-5-reply-sent"
  # Refused: the message stays with Not sent and Resend.
  control POST '{"method": "POST", "path": "/11/conversations/1101/messages/", "status": 503, "body": {}, "times": 1}' scripts
  type_reply "Please bring your last results"
  refused=$(log_count "$user" "POST /11/conversations/1101/messages/ → 503")
  sent=$(count_requests POST "$sends" "Please bring")
  send_reply
  expect_more_requests "$sent" "the refused reply" POST "$sends" "Please bring"
  answered "$user" "$refused" "POST /11/conversations/1101/messages/ → 503"
  shot "conv-$look-6-resend"
  press item "$(chat "Omar Haddad")"
  see label "Omar Haddad" --text "Omar Haddad"
  see label @conversations.conversationsWindowClosedComposer
  unseen field @conversations.conversationsTypeMessage
  shot "conv-$look-7-template-only"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
