# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e attachments" runs it alone.
set -euo pipefail
e2e_tree=1
# --- the attachments panel ---------------------------------------------------------
# Demo patient 1101's open visit: the panel at the top of the actions column
# lists the visit's files with today's patient documents. Three files are
# added through the file dialog (the first upload is scripted to fail once
# and retried), the image and the PDF open in their viewers, one file is
# deleted, then a past visit and "All visits" with the patient documents.
# The filter's menu is a popup, which the accessibility tree does not list:
# its rows are clicked at their places under the found filter.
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
att_dialog="~^(Open|فتح)\$"
att_url='^/api/11/patients/1101/upload-url/$'
# att_pick <file>: the open-file dialog takes the file's path; the panel shows its card.
att_pick() {
  local asked
  asked=$(count_requests POST "$att_url")
  press button @active_visit.visitAddAttachment
  see dialog "$att_dialog"
  type_into field '*' "$att_files/$1" --in dialog "$att_dialog"
  key Return
  unseen dialog "$att_dialog"
  expect_more_requests "$asked" "the upload of $1" POST "$att_url"
  # (A long name is cut on the card: found by its start.)
  see button "~^${1:0:10}"
}
# att_menu_row <filter> <row>: the filter (named by what it shows) opened,
# then a row of its menu under it: "all" (All visits, the first) or "past"
# (the first past visit, the third, with its date on a second line).
att_menu_row() {
  local x y w h below=30
  [ "$2" = past ] && below=120
  read -r x y w h < <(ui find button "$1")
  tally coords
  click $((x + w / 2)) $((y + h / 2))
  settle 0.5
  tally coords
  click $((x + w / 2)) $((y + h + below))
  park_pointer
}
for look in ${ATT_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=att-$look
  preset "$user" "$lang" "$dark"
  open_visit "$user"
  see button @active_visit.visitAddAttachment
  see button "~^referral-letter.jpg "
  park_pointer
  shot "att-$look-1-panel"
  att_pick lab-report.pdf
  att_pick referral-notes.txt
  control POST '{"method": "POST", "path": "/11/patients/1101/upload-url/", "status": 500, "body": {"code": "SERVER_ERROR"}, "times": 1}' scripts
  att_pick rash-photo.png
  see button @active_visit.visitRetryUpload --in button "~^rash-photo"
  park_pointer
  shot "att-$look-2-upload-failed"
  asked=$(count_requests POST "$att_url")
  press button @active_visit.visitRetryUpload --in button "~^rash-photo"
  expect_more_requests "$asked" "the upload again" POST "$att_url"
  unseen button @active_visit.visitRetryUpload
  park_pointer
  shot "att-$look-3-uploaded"
  press button "~^rash-photo"
  see button @viewers.attachmentViewerClose --timeout 15
  shot "att-$look-4-image-viewer"
  key Escape
  unseen button @viewers.attachmentViewerClose
  press button "~^lab-report.pdf "
  see button @viewers.attachmentViewerClose --timeout 15
  shot "att-$look-5-pdf-viewer"
  key Escape
  unseen button @viewers.attachmentViewerClose
  press button @active_visit.visitRemoveAttachment --in button "~^referral-notes.txt "
  see dialog @active_visit.visitDeleteAttachmentTitle
  shot "att-$look-6-delete-question"
  press button @active_visit.visitDeleteAction --in dialog @active_visit.visitDeleteAttachmentTitle
  expect_request "the delete" DELETE '/11/patients/1101/'
  unseen button "~^referral-notes.txt "
  park_pointer
  shot "att-$look-7-deleted"
  # A past visit: its own files, without today's.
  att_menu_row @active_visit.visitCurrentVisitTitle past
  see button Follow-up
  unseen button "~^lab-report.pdf "
  shot "att-$look-9-past-visit"
  # All visits, with the patient documents.
  att_menu_row Follow-up all
  see button @active_visit.visitAllVisits
  see button "~^lab-report.pdf "
  see button "~^referral-letter.jpg "
  shot "att-$look-10-all-visits"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
