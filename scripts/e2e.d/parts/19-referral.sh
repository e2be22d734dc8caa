# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e referral" runs it alone.
set -euo pipefail
# --- the Referral tab ---------------------------------------------------------------
# Demo patient 1101 has an open visit, older visits with files and two doctor
# referrals, one already replied to. As the demo physician: the tab with its
# list, then "New referral": a doctor added, a letter drafted, one file of a
# past visit shared, "WhatsApp and print", "Send & print" -> the paper question
# -> Qt's dialog printing to a PDF file; then the doctor replies through the
# local service's control route and the card's replies are opened. The letter
# is drafted by the local service (first refused, then slow, so the banner and
# the loading row show), and a second draft asks before replacing it. The
# places were checked against runs in all four looks; REF_STOP_AT=5 ends a
# look after the letter.
ref_open() {
  start_client "$1" ORVESSA_OPEN_ROUTE=/patient-visits/1101
  sign_in 07701234567
  route_opened "$1" /patient-visits/1101
  click "$(ref_x "$lang" "$REF_TAB_X")" "$REF_TAB_Y"
  settle 2
}
# Places in the 1440 x 900 window, measured in English; mirrored in Arabic.
ref_x() { if [ "$1" = ar ]; then echo $((1440 - $2)); else echo "$2"; fi; }
REF_TAB_X=${REF_TAB_X:-790}
REF_TAB_Y=${REF_TAB_Y:-87}
REF_GENERATE_X=${REF_GENERATE_X:-865}
REF_GENERATE_Y=${REF_GENERATE_Y:-590}
REF_RETRY_Y=${REF_RETRY_Y:-627}
REF_USE_X=${REF_USE_X:-827}
REF_USE_Y=${REF_USE_Y:-549}
REF_REPLACE_X=${REF_REPLACE_X:-810}
REF_REPLACE_Y=${REF_REPLACE_Y:-481}
for look in ${REF_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=ref-$look
  preset "$user" "$lang" "$dark"
  ref_open "$user"
  shot "ref-$look-1-list"
  [ -n "${REF_PROBE:-}" ] && { stop_client; continue; }
  # "New referral" opens the composer above the list.
  click "$(ref_x "$lang" 730)" 198
  shot "ref-$look-2-composer"
  # Add doctor: Add pressed empty shows both messages; name and phone, then
  # Add; the new doctor is chosen at once.
  click "$(ref_x "$lang" 1089)" 213
  settle
  click "$(ref_x "$lang" 816)" 594
  shot "ref-$look-3-add-doctor-messages"
  click "$(ref_x "$lang" 720)" 365
  xdotool type --delay 30 "Dr. Huda Karim"
  click "$(ref_x "$lang" 777)" 457
  xdotool type --delay 30 "07701112299"
  shot "ref-$look-3-add-doctor"
  click "$(ref_x "$lang" 816)" 594
  shot "ref-$look-4-doctor-added" 2
  # Urgent; then the drafting dialog: a reason, a draft the service refuses
  # (the banner and "Try again"), a slow one (the loading row), its review and
  # "Use this letter". Generate stands at the right edge in both languages.
  reason="Palpitations for three weeks"
  [ "$lang" = ar ] && reason="خفقان منذ ثلاثة أسابيع"
  click "$(ref_x "$lang" 996)" 354
  fake_post referral-letters '{"fail": true, "delay_ms": 0}'
  click "$(ref_x "$lang" 1073)" 402
  settle
  click "$(ref_x "$lang" 720)" 444
  xdotool type --delay 80 "$reason"
  shot "ref-$look-5a-letter-reason"
  click "$REF_GENERATE_X" "$REF_GENERATE_Y"
  shot "ref-$look-5b-letter-failed"
  fake_post referral-letters '{"fail": false, "delay_ms": 4000}'
  click "$REF_GENERATE_X" "$REF_RETRY_Y"
  shot "ref-$look-5c-letter-loading" 1
  shot "ref-$look-5d-letter-review" 4
  click "$(ref_x "$lang" "$REF_USE_X")" "$REF_USE_Y"
  shot "ref-$look-5e-letter-used"
  # A second draft over the letter in the field asks before replacing it.
  fake_post referral-letters '{"delay_ms": 0}'
  click "$(ref_x "$lang" 1073)" 402
  settle
  click "$(ref_x "$lang" 720)" 444
  xdotool type --delay 80 "$reason"
  click "$REF_GENERATE_X" "$REF_GENERATE_Y"
  settle
  click "$(ref_x "$lang" "$REF_USE_X")" "$REF_USE_Y"
  shot "ref-$look-5f-letter-confirm"
  click "$(ref_x "$lang" "$REF_REPLACE_X")" "$REF_REPLACE_Y"
  settle
  [ "${REF_STOP_AT:-}" = 5 ] && { shot "ref-$look-5g-letter-replaced"; stop_client; continue; }
  # One file of a past visit: its tile unfolded, the file ticked; then
  # "WhatsApp and print" (the previous-visits bar covers the window's foot).
  xdotool mousemove 730 500 click --repeat 5 5
  settle
  # The Arabic lines are taller: the rows below the letter sit lower.
  unfold_y=438 file_y=478 print_y=630
  [ "$lang" = ar ] && { unfold_y=463; file_y=507; print_y=667; }
  click "$(ref_x "$lang" 1107)" "$unfold_y"
  settle
  # Its only file ticked makes the visit whole; unticked, the visit stays
  # shared without files (partial); ticked again for the send.
  click "$(ref_x "$lang" 369)" "$file_y"
  click "$(ref_x "$lang" 369)" "$file_y"
  shot "ref-$look-6a-share-partial"
  click "$(ref_x "$lang" 369)" "$file_y"
  click "$(ref_x "$lang" 726)" "$print_y"
  shot "ref-$look-6-filled"
  rm -f "$work/$user"/referral-*.pdf
  # The send button stands under the share summary, whose height follows the
  # choices: it is found by its colour.
  send_y=$(colour_y 72c6a2 "$(ref_x "$lang" 725)" $((print_y + 30)) 880) || die "ref $look: no send button"
  click "$(ref_x "$lang" 725)" "$send_y"
  shot "ref-$look-7-paper-question" 2
  # A5 (at the start side) in the light looks, A4 in the dark ones.
  paper_x=$((720 - 93))
  [ "$dark" = true ] && paper_x=$((720 + 93))
  click "$(ref_x "$lang" "$paper_x")" 462
  wait_for 20 xdotool search --onlyvisible --name "^referral-" || die "ref $look: no print dialog"
  dialog=$(xdotool search --onlyvisible --name "^referral-" | head -1)
  settle
  xwd -id "$dialog" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shots/ref-$look-8-print-dialog.png"
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  key Return
  wait_for 20 bash -c "ls $work/$user/referral-*.pdf >/dev/null 2>&1" || die "ref $look: nothing printed"
  wait_for 20 pdf_ready "$work/$user"/referral-*.pdf || die "ref $look: the printed referral is not a whole PDF"
  pdf=$(ls "$work/$user"/referral-*.pdf | head -1)
  pdftoppm -r 100 -png -singlefile "$pdf" "$shots/ref-$look-9-printed"
  step "printed $(basename "$pdf"): $(pdfinfo "$pdf" | sed -n 's/^Page size: *//p')"
  shot "ref-$look-10-sent"
  # The doctor replies to the new referral (the service's first id): a note,
  # a picture and a PDF; the list is refreshed and the card opened.
  curl -sf -X POST -H 'Content-Type: application/json' -d '{"referral_id": 600001, "state": "in_progress"}' \
    "http://127.0.0.1:$port/__fake/referral-state" >/dev/null || die "ref $look: no referral to reply to"
  click "$(ref_x "$lang" 1149)" 151
  settle 2
  click "$(ref_x "$lang" 900)" 262
  shot "ref-$look-11-replies" 2
  reply_y=716
  [ "$lang" = ar ] && reply_y=733
  # The reply PDF opens in the client's own viewer.
  click "$(ref_x "$lang" 700)" "${REF_REPLY_PDF_Y:-$reply_y}"
  shot "ref-$look-12-reply-opened" 2
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
