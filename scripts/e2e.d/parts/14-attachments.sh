# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e attachments" runs it alone.
set -euo pipefail
# --- the attachments panel ---------------------------------------------------------
# Demo patient 1101's open visit: the panel at the top of the actions column
# lists the visit's files with today's patient documents. Three files are
# added through the file dialog (the first upload is scripted to fail once
# and retried), the image and the PDF open in their viewers, one file is
# deleted, then a past visit and "All visits" with the patient documents.
att_files=$work/attach-files
mkdir -p "$att_files"
python3 - "$att_files" <<'PY'
import sys, zlib
folder = sys.argv[1]
w, h = 240, 180
rows = b"".join(b"\0" + bytes(v for x in range(w) for v in ((200 + x // 6) % 256, 120 + y // 3, 90 + (x + y) // 8)) for y in range(h))
def chunk(kind, data):
    return len(data).to_bytes(4, "big") + kind + data + zlib.crc32(kind + data).to_bytes(4, "big")
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", w.to_bytes(4, "big") + h.to_bytes(4, "big") + b"\x08\x02\0\0\0") \
    + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(folder + "/rash-photo.png", "wb").write(png)
text = b"BT /F1 24 Tf 72 720 Td (Lab report) Tj ET"
objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(text) + text + b"\nendstream", b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
out, offsets = b"%PDF-1.4\n", []
for i, o in enumerate(objs):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1) + b"".join(b"%010d 00000 n \n" % x for x in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(folder + "/lab-report.pdf", "wb").write(out)
open(folder + "/referral-notes.txt", "w").write("Patient referred for dermatology review.\n")
PY
# The panel's cards are 52 high with 8 between, from y 217 under the add button.
att_card_y() { echo $((243 + 60 * ($1 - 1))); }
att_pick() { # file name: the open-file dialog takes a folder, then the name
  click "$(at "$lang" 1309)" 184
  wait_for 10 xdotool search --onlyvisible --pid "$client_pid" --name "Open|فتح" || die "att $look: no open-file dialog for $1"
  settle
  xdotool type --delay 20 "$att_files/$1"
  key Return
  settle 3
}
for look in ${ATT_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=att-$look
  preset "$user" "$lang" "$dark"
  open_visit "$user"
  park_pointer
  shot "att-$look-1-panel"
  att_pick lab-report.pdf
  att_pick referral-notes.txt
  control POST '{"method": "POST", "path": "/11/patients/1101/upload-url/", "status": 500, "body": {"code": "SERVER_ERROR"}, "times": 1}' scripts
  att_pick rash-photo.png
  park_pointer
  shot "att-$look-2-upload-failed"
  click "$(at "$lang" 1367)" "$(att_card_y 3)"
  settle 3
  park_pointer
  shot "att-$look-3-uploaded"
  click "$(at "$lang" 1260)" "$(att_card_y 3)"
  shot "att-$look-4-image-viewer" 3
  key Escape
  settle
  click "$(at "$lang" 1260)" "$(att_card_y 1)"
  shot "att-$look-5-pdf-viewer" 3
  key Escape
  settle
  click "$(at "$lang" 1400)" "$(att_card_y 2)"
  shot "att-$look-6-delete-question"
  click "$(at "$lang" 820)" 530
  settle 2
  park_pointer
  shot "att-$look-7-deleted"
  click "$(at "$lang" 1309)" 133
  shot "att-$look-8-filter-menu"
  click "$(at "$lang" 1309)" 269
  park_pointer
  shot "att-$look-9-past-visit" 2
  click "$(at "$lang" 1309)" 133
  settle
  click "$(at "$lang" 1309)" 183
  park_pointer
  shot "att-$look-10-all-visits" 2
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
