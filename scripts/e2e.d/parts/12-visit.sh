# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e visit" runs it alone.
set -euo pipefail
e2e_tree=1
# --- the visit page -------------------------------------------------------------
# Patient 1101's visit page opened by its route (open_visit): the file held
# back shows the loading outline, a refused one the failed view; End visit
# opens its question over the loaded page.
visit_patient="أحمد كريم العبيدي"
# The top bar's pill: how many patients wait.
visit_pill() { read_ui any "~$(say @active_visit.visitPatientsWaiting --rx)\$"; }
visit_page() { # <patient> [open]: their page, loaded (with End visit for the visit in progress)
  see label "$1" --timeout 20
  see_state tab @design_system.visitDraftClinical selected
  [ -z "${2:-}" ] || see button @active_visit.visitEndVisit
}
visit_back() {
  press button @active_visit.visitBackToQueue
  unseen button @active_visit.visitBackToQueue
  see item "~$visit_patient"
}
for look in ${VISIT_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=visit-$look
  preset "$user" "$lang" "$dark"
  # VISIT_FROM_QUEUE=1 leaves out the page opened by its route.
  if [ -z "${VISIT_FROM_QUEUE:-}" ]; then
    open_visit "$user"
    visit_page "$visit_patient" open
    park_pointer
    shot "visit-$look-1-loaded"
    press button @active_visit.visitEndVisit
    see dialog @active_visit.visitEndVisit
    see button @active_visit.visitEndVisit --in dialog @active_visit.visitEndVisit
    shot "visit-$look-2-end-dialog"
    key Escape
    unseen dialog @active_visit.visitEndVisit
    tally service
    [ "$(count_requests POST '/visits/[0-9]+/close/$')" -eq 0 ] || screen_failed "the dismissed question ended the visit"
    stop_client
    # The file held back: the page's outline, with nothing of the patient yet.
    open_visit "$user" '{"method": "GET", "path": "/11/patients/1101/profile/", "delay_ms": 6000, "times": 0}'
    see button @active_visit.visitBackToQueue
    unseen label "$visit_patient" --timeout 0
    unseen button @active_visit.visitEndVisit --timeout 0
    shot "visit-$look-3-skeleton" 0
    stop_client
    open_visit "$user" '{"method": "GET", "path": "/11/patients/1101/profile/", "status": 503, "body": {"code": "SERVICE_UNAVAILABLE"}, "times": 0}'
    see label @active_visit.visitLoadFailedTitle
    see button @design_system.errorStateTryAgain
    unseen button @active_visit.visitEndVisit --timeout 0
    shot "visit-$look-4-failed"
    stop_client
  fi
  # From the Queue tab. The card of the patient with the doctor carries the
  # check-in button in place of "View visit": an age recorded in its sheet
  # checks the patient in, and "View visit" opens the visit of the entry in
  # progress, whose waiting pill follows a walk-in added to the queue.
  start_client "$user"
  sign_in 07701234567
  see item "~$visit_patient"
  visit_check_in "$visit_patient" 40 "visit-$look-5-check-in"
  see button @queue.queueCardViewVisit --in item "~$visit_patient"
  shot "visit-$look-5-checked-in"
  press button @queue.queueCardViewVisit --in item "~$visit_patient"
  visit_page "$visit_patient" open
  park_pointer
  shot "visit-$look-6-from-queue"
  pill=$(visit_pill)
  fake_post queue-walk-in '{"clinic": 11, "full_name": "Samir Adnan"}'
  unseen any "$pill"
  see any "~$(say @active_visit.visitPatientsWaiting --rx)\$"
  shot "visit-$look-7-pill-follows"
  visit_back
  # A waiting patient with a file, at the end of the day's list: checked in
  # the same way, "View visit" opens their page.
  visit_check_in "Aya Karim" 35 "visit-$look-8-check-in"
  see button @queue.queueCardViewVisit --in item "~Aya Karim"
  shot "visit-$look-8-waiting-checked-in"
  press button @queue.queueCardViewVisit --in item "~Aya Karim"
  visit_page "Aya Karim"
  park_pointer
  shot "visit-$look-8-waiting-history"
  visit_back
  # The service away: "View visit" shows the failed view; with the service
  # back, "Try again" loads the page.
  stop_service
  press button @queue.queueCardViewVisit --in item "~$visit_patient"
  see label @active_visit.visitLoadFailedTitle --timeout 20
  see button @design_system.errorStateTryAgain
  park_pointer
  shot "visit-$look-9-failed-offline"
  start_service
  profiles=$(count_requests GET '^/api/11/patients/1101/profile/$')
  press button @design_system.errorStateTryAgain
  expect_more_requests "$profiles" "the page again" GET '^/api/11/patients/1101/profile/$'
  visit_page "$visit_patient" open
  unseen label @active_visit.visitLoadFailedTitle
  park_pointer
  shot "visit-$look-9-retried"
  stop_client
  # The front desk is refused patient files ("DOCTOR_REQUIRED"): checked in
  # from the queue, the waiting patient's "View visit" opens the page from the
  # queue's summary of them.
  start_client "$user"
  sign_in 07702220000
  see item "~Zainab Ali Hussein"
  visit_check_in "Zainab Ali Hussein" 35 "visit-$look-10-front-desk-check-in"
  see button @queue.queueCardViewVisit --in item "~Zainab Ali Hussein"
  shot "visit-$look-10-front-desk-queue"
  press button @queue.queueCardViewVisit --in item "~Zainab Ali Hussein"
  see label "Zainab Ali Hussein" --timeout 20
  see_state tab @design_system.visitDraftClinical selected
  park_pointer
  shot "visit-$look-10-front-desk-seeded"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
