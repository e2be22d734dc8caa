# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e reports" runs it alone.
set -euo pipefail
# --- the Reports tab ---------------------------------------------------------------
# Demo patient 1101 holds a draft and a signed report in its open visit. As the
# demo physician: the tab, a new report described, generated, edited, signed
# after the confirmation, printed (the paper question the first time, then Qt's
# dialog printing to a PDF file), the signed report reopened. Then an Arabic
# and an English report sheet from the specimen tool on A5 and A4. Runs only
# when asked for by name; the places were measured in each language against a
# run. RP_STOP_AT=1, 2 or 4 ends a look after the tab, the configure phase or
# the draft phase.
rp_open() {
  start_client "$1" ORVESSA_OPEN_ROUTE=/patient-visits/1101
  sign_in 07701234567
  route_opened "$1" /patient-visits/1101
}
# Places in the 1440 x 900 window, measured in English; mirrored in Arabic.
rp_x() { if [ "$1" = ar ]; then echo $((1440 - $2)); else echo "$2"; fi; }
# Back to the queue, then the window closed.
rp_leave() {
  park_pointer
  settle
  click "$(rp_x "$1" 108)" 27
  settle
  stop_client
}
# The tab strip is centred between panels of unequal width: its Arabic
# place is measured, not mirrored.
rp_tab_x() { if [ "$1" = ar ]; then echo "${RP_TAB_X_AR:-586}"; else echo "${RP_TAB_X:-863}"; fi; }
RP_TAB_Y=${RP_TAB_Y:-87}
for look in ${RP_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=rp-$look
  preset "$user" "$lang" "$dark"
  rp_open "$user"
  shot "reports-$look-0-visit"
  click "$(rp_tab_x "$lang")" "$RP_TAB_Y"
  shot "reports-$look-1-tab"
  [ "${RP_STOP_AT:-}" = 1 ] && { rp_leave "$lang"; continue; }
  # "Write Medical Report", above the list.
  click "$(rp_x "$lang" "${RP_COMPOSE_X:-730}")" "${RP_COMPOSE_Y:-162}"
  shot "reports-$look-2-configure"
  [ "${RP_STOP_AT:-}" = 2 ] && { key Escape; rp_leave "$lang"; continue; }
  # The prompt, then Generate while the service takes its time.
  fake_post medical-reports '{"generation_delay_ms": 2500}'
  click "$(rp_x "$lang" 720)" "${RP_PROMPT_Y:-348}"
  xdotool type --delay 30 "Medical leave for 3 days due to acute back pain"
  click "$(rp_x "$lang" 720)" "${RP_GENERATE_Y:-748}"
  shot "reports-$look-3-generating" 0.5
  settle 3
  shot "reports-$look-4-draft"
  [ "${RP_STOP_AT:-}" = 4 ] && { key Escape; rp_leave "$lang"; continue; }
  # An edit at the end of the body.
  click "$(rp_x "$lang" 720)" "${RP_BODY_Y:-400}"
  key ctrl+End
  xdotool type --delay 30 " Seen today."
  # Sign & Share, at the end side of the last row; the confirmation.
  click "$(rp_x "$lang" 860)" "${RP_SIGN_Y:-658}"
  shot "reports-$look-5-sign-confirm"
  click "$(rp_x "$lang" 815)" "${RP_CONFIRM_Y:-528}"
  shot "reports-$look-6-share" 2
  wait_for 10 has_request '/sign/' || die "no sign request"
  # Print: the paper question comes first (A5 at the start side), then the dialog.
  click "$(rp_x "$lang" 580)" "${RP_PRINT_Y:-500}"
  shot "reports-$look-7-paper-question"
  click "$(rp_x "$lang" $((720 - 93)))" 462
  wait_for 20 xdotool search --onlyvisible --name "^medical-report-" || die "no print dialog"
  dialog=$(xdotool search --onlyvisible --name "^medical-report-" | head -1)
  settle
  xwd -id "$dialog" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shots/reports-$look-8-print-dialog.png"
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  key Return
  wait_for 20 bash -c "ls $work/$user/medical-report-*.pdf >/dev/null 2>&1" || die "nothing printed"
  wait_for 20 pdf_ready "$work/$user"/medical-report-*.pdf || die "the printed report is not a whole PDF"
  pdf=$(ls "$work/$user"/medical-report-*.pdf | head -1)
  pdfinfo "$pdf" | grep -q "A5" || die "the report is not on A5"
  pdftoppm -r 72 -png -singlefile "$pdf" "$shots/reports-$look-9-printed"
  step "printed $(basename "$pdf")"
  # Done, then the signed report reopened from its card, the first of the list.
  click "$(rp_x "$lang" 860)" "${RP_PRINT_Y:-500}"
  shot "reports-$look-10-listed"
  click "$(rp_x "$lang" 900)" "${RP_FIRST_CARD_Y:-260}"
  shot "reports-$look-11-reopened"
  key Escape
  settle
  # The demo's English draft, now the third card, opens on its draft phase.
  click "$(rp_x "$lang" 900)" "${RP_DRAFT_CARD_Y:-450}"
  shot "reports-$look-12-draft-reopened"
  key Escape
  rp_leave "$lang"
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
# Report sheets by themselves: Arabic and English on both papers.
for lang in ar en; do
  for paper in a5 a4; do
    sheet=$work/report-$lang-$paper.pdf
    XDG_RUNTIME_DIR="$work/$user/runtime" "$specimen" --report-lines 24 --lang "$lang" --paper "$paper" --pdf "$sheet" \
      >/dev/null || die "no $lang report sheet on $paper"
    pdftoppm -r 72 -png "$sheet" "$shots/report-sheet-$lang-$paper"
    step "report sheet $lang $paper: $(pdfinfo "$sheet" | sed -n 's/^Pages: *//p') pages"
  done
done
