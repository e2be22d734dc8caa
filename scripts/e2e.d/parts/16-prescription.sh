# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e prescription" runs it alone.
set -euo pipefail
# --- the Prescription tab ---------------------------------------------------------
# Demo patient 1101 holds a draft (one free-text line) in its open visit and a
# signed prescription in the visit before. As the demo physician: the drug-name
# search (two letters, a third, no match, a scripted error, a chosen drug), a
# free-text drug, two interacting drugs and the banner opened, a dose typed into
# the preview, Save draft, Sign (cards veiled), print (the paper question, then
# Qt's dialog printing to a PDF file), send and its countdown, the service
# refusing a second send once the visit is reopened, Edit -> confirm -> a dose
# changed -> Re-sign, revoke, and the earlier visit's read-only view with its
# rail (the window manager keeps the window full size, so the rail under the
# sheet is left to the widget tests). Then a fresh run loads the last
# prescription with both choices; the front desk (read-only, no Revoke); the
# doctor without a physician licence (Sign off, its tooltip).
# rx_open <user> [patient] [phone]: the patient's visit page, then its Prescription tab.
rx_open() {
  local patient=${2:-1101}
  start_client "$1" ORVESSA_OPEN_ROUTE=/patient-visits/$patient
  sign_in "${3:-07701234567}"
  # Signing in can take a while on a busy machine.
  route_opened "$1" "/patient-visits/$patient" 60
  rx_click tab
  settle
}
# Places in the 1440 x 900 window, read off the screenshots of each language:
# the Arabic page is not an exact mirror (its columns and card rows differ in
# size), so each language has its own.
declare -A RX_EN=(
  [tab]="580 87" [back]="33 27" [leave_anyway]="810 521"
  [load]="600 151" [add_to_existing]="627 493" [replace]="812 493"
  [add_after_1]="606 457" [add_after_2]="606 700"
  [name_1]="503 282" [name_2]="500 525" [name_3]="503 767"
  [result_1]="400 330" [result_2]="400 575" [banner]="610 159"
  [dose_1_banner]="795 404" [dose_1_folded]="795 337"
  [control_1]="1049 545" [control_2]="1049 593" [sign_one_line]="1049 515"
  [edit_counting]="1049 690" [revoke_counting]="1049 737"
  [paper_a5]="627 462" [continue]="810 516" [revoke_confirm]="812 492"
  [current_visit]="62 437" [earlier_visit]="62 518" [desk_earlier_visit]="62 466"
)
declare -A RX_AR=(
  [tab]="860 87" [back]="1407 27" [leave_anyway]="630 521"
  [load]="850 151" [add_to_existing]="813 493" [replace]="628 493"
  [add_after_1]="846 467" [add_after_2]="846 719"
  [name_1]="949 284" [name_2]="949 537" [name_3]="950 790"
  [result_1]="1000 335" [result_2]="1000 588" [banner]="850 160"
  [dose_1_banner]="658 413" [dose_1_folded]="658 343"
  [control_1]="410 559" [control_2]="410 607" [sign_one_line]="410 523"
  [edit_counting]="410 695" [revoke_counting]="410 744"
  [paper_a5]="813 462" [continue]="630 516" [revoke_confirm]="628 493"
  [current_visit]="1378 437" [earlier_visit]="1378 518" [desk_earlier_visit]="1378 466"
)
rx_place() {
  local p
  if [ "$lang" = ar ]; then p=${RX_AR[$1]:-}; else p=${RX_EN[$1]:-}; fi
  [ -n "$p" ] || die "no place named $1"
  echo "$p"
}
rx_click() { local p; p=$(rx_place "$1"); click ${p% *} ${p#* }; }
rx_hover() { local p; p=$(rx_place "$1"); xdotool mousemove $((${p% *} - 10)) ${p#* }; settle 0.3; xdotool mousemove ${p% *} ${p#* }; }
# Back to the queue before the window closes, so the visit page goes first.
rx_leave() { rx_click back; settle 2; }
rx_reached() { [ "$(count_requests "$1" "$2")" -ge "$3" ]; }
# The count is waited for (a busy machine sends late), then must be exact.
rx_expect() { # <method> <path pattern> <count> <what>
  local n
  wait_for 20 rx_reached "$1" "$2" "$3" || true
  n=$(count_requests "$1" "$2")
  [ "$n" -eq "$3" ] || die "$4: $n requests $1 $2, expected $3"
}
rx_type() { xdotool type --delay "${2:-40}" "$1"; }
for look in ${RX_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=rx-$look
  preset "$user" "$lang" "$dark"
  rx_open "$user"
  shot "rx-$look-01-draft"
  # The drug-name search in a new card: two letters only hint, a third searches.
  rx_click add_after_1
  settle
  rx_click name_2
  rx_type Wa 60
  shot "rx-$look-02-two-letters"
  rx_type r
  shot "rx-$look-03-results" 1.5
  key ctrl+a
  rx_type qzx
  shot "rx-$look-04-no-match" 1.5
  control POST '{"method": "GET", "path": "/medicine/autocomplete/", "status": 500, "body": {"detail": "down"}, "times": 1}' scripts
  rx_type v
  shot "rx-$look-05-search-error" 1.5
  # A catalogue drug chosen from the results.
  key ctrl+a
  rx_type Warf
  settle 1.5
  rx_click result_2
  settle 1.5
  # A free-text drug, kept as typed (Off-catalog).
  rx_click add_after_2
  settle
  rx_click name_3
  rx_type "Zinc syrup 5 ml" 30
  settle 1.5
  key Escape
  settle 0.5
  # Typing over the draft's free name: aspirin with warfarin brings the banner.
  rx_click name_1
  key ctrl+a
  rx_type Aspi
  settle 1.5
  rx_click result_1
  shot "rx-$look-06-interaction" 2.5
  rx_expect POST '/medicine/ddi/$' 1 "the interaction check"
  rx_click banner
  shot "rx-$look-07-banner-open" 1.5
  # A dose typed shows in the preview at once.
  rx_click dose_1_banner
  key End
  rx_type " daily"
  shot "rx-$look-08-typed"
  rx_click control_1
  shot "rx-$look-09-saved" 1.5
  rx_expect PATCH '/visits/11010/prescriptions/2/$' 1 "Save draft"
  # Sign prescription: the cards are veiled, the preview signed.
  rx_click control_2
  park_pointer
  shot "rx-$look-10-signed" 2.5
  rx_expect POST '/prescriptions/2/sign/$' 1 "Sign"
  # Print: the paper question comes first (A5 at the start side), then the dialog.
  rx_click control_1
  shot "rx-$look-11-paper-question"
  rx_click paper_a5
  wait_for 20 xdotool search --onlyvisible --name "^prescription-" || die "no print dialog"
  dialog=$(xdotool search --onlyvisible --name "^prescription-" | head -1)
  settle
  xwd -id "$dialog" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shots/rx-$look-12-print-dialog.png"
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  key Return
  wait_for 20 bash -c "ls $work/$user/prescription-*.pdf >/dev/null 2>&1" || die "nothing printed"
  wait_for 20 pdf_ready "$work/$user"/prescription-*.pdf || die "the printed prescription is not a whole PDF"
  pdf=$(ls "$work/$user"/prescription-*.pdf | head -1)
  pdfinfo "$pdf" | grep -q "A5" || die "the prescription is not on A5"
  pdftoppm -r 100 -png -singlefile "$pdf" "$shots/rx-$look-13-printed"
  step "printed $(basename "$pdf")"
  # Send, then the countdown.
  rx_click control_2
  park_pointer
  shot "rx-$look-14-sent" 2.5
  rx_expect POST '/prescriptions/2/send/$' 1 "Send"
  # Reopening the visit forgets the client's countdown (the interactions come
  # back, their banner folded); the service still refuses a second send within
  # five minutes, and the countdown comes back.
  rx_click earlier_visit
  settle 2
  rx_click current_visit
  settle 2
  rx_click control_2
  park_pointer
  shot "rx-$look-15-send-refused" 2
  rx_expect POST '/prescriptions/2/send/$' 2 "the second send"
  rx_expect POST '/medicine/ddi/$' 2 "the check of the reopened lines"
  # Edit: the question, then a changed dose re-signed (revoke, new, sign).
  rx_click edit_counting
  shot "rx-$look-16-edit-question" 1.5
  rx_click continue
  settle 1.5
  rx_click dose_1_folded
  key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  rx_type " twice daily"
  shot "rx-$look-17-amending"
  rx_click control_1
  park_pointer
  shot "rx-$look-18-resigned" 2.5
  rx_expect POST '/prescriptions/2/revoke/$' 1 "Re-sign's revoke"
  rx_expect POST '/visits/11010/prescriptions/$' 1 "Re-sign's new prescription"
  rx_expect POST '/prescriptions/[0-9]+/sign/$' 2 "Re-sign's sign"
  # Revoke, confirmed in its dialog (the red button at the end side).
  rx_click revoke_counting
  shot "rx-$look-19-revoke-question" 1.5
  rx_click revoke_confirm
  park_pointer
  shot "rx-$look-20-revoked" 2.5
  rx_expect POST '/prescriptions/[0-9]+/revoke/$' 2 "Revoke"
  # The earlier visit, read-only, with its rail beside the sheet.
  rx_click earlier_visit
  park_pointer
  shot "rx-$look-21-readonly" 2.5
  rx_leave
  stop_client
  # Another run: the last prescription loaded into the draft, added, then replacing.
  rx_open "$user"
  rx_click load
  shot "rx-$look-22-load-question" 1.5
  rx_click add_to_existing
  park_pointer
  shot "rx-$look-23-loaded-added" 1.5
  rx_click load
  settle 1.5
  rx_click replace
  park_pointer
  shot "rx-$look-24-loaded-replaced" 1.5
  # The lines are unsaved: leaving asks first.
  rx_leave
  shot "rx-$look-25-unsaved-question"
  rx_click leave_anyway
  settle 2
  stop_client
  # The front desk of clinic 21 reads prescriptions only: read-only, and no
  # Revoke beside the earlier visit's signed one.
  rx_open "$user" 2101 07702225555
  shot "rx-$look-26-front-desk"
  rx_click desk_earlier_visit
  park_pointer
  shot "rx-$look-27-front-desk-earlier" 2
  rx_leave
  stop_client
  # The doctor of clinic 21 without a physician licence: Sign is off, and says why.
  rx_open "$user" 2101 07706667777
  rx_hover sign_one_line
  shot "rx-$look-28-no-licence" 2.5
  rx_leave
  stop_client
  expect_count "$user" "=== CLEAN SHUTDOWN" 4
done
