# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e printing" runs it alone.
set -euo pipefail
e2e_tree=1
# --- printing -------------------------------------------------------------------
mkdir -p "$work/print-runtime"
chmod 700 "$work/print-runtime"
quiet_specimen() { XDG_RUNTIME_DIR="$work/print-runtime" "$specimen" "$@"; }
# The real pointer would hover an option of its own.
park_pointer
# The paper-size question in each look, plain and with A4 under the pointer.
for look in en-light en-dark ar-light ar-dark; do
  quiet_specimen --lang "${look%-*}" --theme "${look#*-}" --dialog-shot "$shots/paper-size-$look.png" ||
    die "no paper-size shot in $look"
  quiet_specimen --lang "${look%-*}" --theme "${look#*-}" --dialog-shot "$shots/paper-size-$look-hover-a4.png" --hover a4 ||
    die "no hovered paper-size shot in $look"
done
# The specimen sheets on both papers, as pictures, from an English light and
# an Arabic dark run (a sheet stays white in either theme). The last page holds
# the clinic lines, an Arabic and an English footer band and the brand credit:
# both bands' codes decode to the printed link.
for look in en-light ar-dark; do
  lang=${look%-*}
  for paper in a5 a4; do
    pdf=$work/sheet-$look-$paper.pdf
    quiet_specimen --lang "$lang" --theme "${look#*-}" --paper "$paper" --pdf "$pdf" >"$work/sheet-$look-$paper.out" ||
      die "specimen $look $paper not written"
    link=$(sed -n 's/^verify //p' "$work/sheet-$look-$paper.out")
    pdftoppm -r 72 -png "$pdf" "$shots/sheet-$look-$paper"
    pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
    pdftoppm -r 600 -png -f "$pages" -l "$pages" -singlefile "$pdf" "$work/sheet-$look-$paper-last"
    decoded=$(zbarimg -q --raw "$work/sheet-$look-$paper-last.png" | sort -u || true)
    [ -n "$link" ] && [ "$decoded" = "$link" ] || die "specimen $look $paper: the codes read '$decoded', not '$link'"
    text=$(pdftotext "$pdf" -)
    for expected in "Dr. Layla Hassan" "IQ-BGD-2231" "Orvessa · orvessa.example" "Iraqi Medical Association"; do
      grep -qF "$expected" <<<"$text" || die "specimen $look $paper: no '$expected' in the text"
    done
    step "specimen $look $paper: $pages pages, both codes read $link"
  done
done
# A print run with nothing remembered: the question comes first and its answer
# is kept; the system dialog (Qt's, printing to a PDF file here) follows and
# carries the job name; the second print asks nothing.
print_run() {
  local lang=$1 home=$work/print-$1 dialog
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  local prefs=$home/prefs.ini pdf=$home/sheet-specimen.pdf
  # On an accessibility bus of its own, so its question is read like the client's.
  start_bus "$home" "$home"
  "${run_env[@]}" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$specimen" --lang "$lang" --prefs "$prefs" >"$work/print-$lang.out" 2>&1 &
  client_pid=$!
  pids+=("$client_pid")
  park_pointer
  wait_for 20 xdotool search --onlyvisible --name "Orvessa sheet specimen" || die "no specimen window"
  see label @print.paperSizeTitle --timeout 20
  see any @print.paperSizeA5Caption
  shot "print-$lang-1-question"
  press any @print.paperSizeA5
  unseen label @print.paperSizeTitle --timeout 20
  for run in 1 2; do
    wait_for 20 xdotool search --onlyvisible --name "^sheet-specimen$" || die "print $run: no print dialog"
    dialog=$(xdotool search --onlyvisible --name "^sheet-specimen$" | head -1)
    see any "*" --in dialog "~." --timeout 20
    xwd -id "$dialog" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shots/print-$lang-$((run + 1))-dialog.png"
    step "screenshot print-$lang-$((run + 1))-dialog"
    wait_for 10 grep -q "paperSize=s, a5" "$prefs" || die "print $run: the chosen paper size was not kept"
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    key Return
    wait_for 20 pdf_ready "$pdf" || die "print $run: nothing printed"
    pdfinfo "$pdf" | grep -q "Title: *sheet-specimen" || die "print $run: the job name is not the document's"
    pdfinfo "$pdf" | grep -q "A5" || die "print $run: not on A5"
    mv "$pdf" "$work/print-$lang-$run.pdf"
  done
  wait_for 20 bash -c "! kill -0 $client_pid" || die "specimen did not exit"
  client_pid=""
  grep -c "printed on a5" "$work/print-$lang.out" | grep -qx 2 || die "specimen did not print twice"
}
lang=en look=print-en
print_run en
lang=ar look=print-ar
print_run ar
