# Sourced by scripts/e2e with its steps (scripts/e2e.d/lib.sh); "scripts/e2e templates" runs it alone.
set -euo pipefail
e2e_tree=1
# --- report templates ---------------------------------------------------------
# The Settings row opens the page; a local build opens it straight from the
# environment (ORVESSA_OPEN_ROUTE) once the shell shows. The one-clinic user's
# clinic has templates of its own beside the global ones: "New" and Save with
# nothing typed shows both messages, a delete's question is cancelled, and
# "From sample" waits for a slow service, whose answer closes it and lists
# the new template (titled by the sample's first line).
open_templates() {
  start_client "$1" ORVESSA_OPEN_ROUTE=/report-templates
  [ -n "${2:-}" ] && fake_post scripts "$2"
  sign_in 07701234567
  expect_log "$1" "local route switch opens /report-templates"
  see label @medical_reports.reportTemplatesTitle
  park_pointer
}
tpl_sample="Ali Hassan was seen today for acute bronchitis. Rest for three days."
for look in ${TEMPLATES_LOOKS:-en-light en-dark ar-light ar-dark}; do
  lang=${look%-*}
  dark=false
  [ "${look#*-}" = dark ] && dark=true
  user=templates-$look
  preset "$user" "$lang" "$dark"
  open_templates "$user"
  see any @medical_reports.reportTemplatesGlobal
  see button @medical_reports.reportTemplatesDeleteTooltip
  shot "templates-list-$look"
  # "New", then Save with nothing typed: both messages, and nothing sent.
  created=$(count_requests POST '^/api/11/medical-report-templates/$')
  press button @medical_reports.reportTemplatesNew
  see dialog @medical_reports.templateDialogNewHeading
  see field @medical_reports.templateDialogTitleHint
  shot "templates-new-$look"
  press button @medical_reports.templateDialogSave --in dialog @medical_reports.templateDialogNewHeading
  see label @medical_reports.templateDialogTitleMissing
  see label @medical_reports.templateDialogBodyMissing
  tally service
  [ "$(count_requests POST '^/api/11/medical-report-templates/$')" -eq "$created" ] ||
    screen_failed "an empty template was sent"
  shot "templates-edit-messages-$look"
  key Escape
  unseen dialog @medical_reports.templateDialogNewHeading
  # The delete control of the clinic's first template, then "Cancel": the
  # template stays.
  first=$(read_ui item '*' --nth 3)
  press button @medical_reports.reportTemplatesDeleteTooltip --in item "$first"
  see dialog @medical_reports.templateDeleteHeading
  see label @medical_reports.templateDeleteText
  shot "templates-delete-confirm-$look"
  press button @medical_reports.templateDialogCancel --in dialog @medical_reports.templateDeleteHeading
  unseen dialog @medical_reports.templateDeleteHeading
  see item "$first"
  tally service
  [ "$(count_requests DELETE '^/api/11/medical-report-templates/')" -eq 0 ] || screen_failed "a cancelled delete was sent"
  # "From sample" while the service takes its time; the answer closes it.
  fake_post medical-reports '{"sample_delay_ms": 4000}'
  press button @medical_reports.reportTemplatesFromSample
  see dialog @medical_reports.templateFromSampleHeading
  type_into field @medical_reports.templateFromSampleLabel "$tpl_sample"
  see field @medical_reports.templateFromSampleLabel --text "$tpl_sample"
  press button @medical_reports.templateFromSampleSubmit
  see label @medical_reports.templateFromSampleProgress
  see_state button @medical_reports.templateFromSampleSubmit '!sensitive'
  expect_request "the sample" POST '^/api/11/medical-report-templates/from-sample/$' 'acute bronchitis'
  park_pointer
  shot "templates-from-sample-busy-$look" 0
  unseen dialog @medical_reports.templateFromSampleHeading --timeout 20
  see item "${tpl_sample:0:60}"
  shot "templates-created-$look"
  stop_client
  # No templates at all, then a load that fails.
  open_templates "$user" '{"method": "GET", "path": "/11/medical-report-templates/", "status": 200, "body": [], "times": 0}'
  see label @medical_reports.reportTemplatesEmptyTitle
  unseen item '*' --timeout 0
  shot "templates-empty-$look"
  stop_client
  open_templates "$user" '{"method": "GET", "path": "/11/medical-report-templates/", "status": 503, "body": {"code": "SERVICE_UNAVAILABLE"}, "times": 0}'
  see label @medical_reports.reportTemplatesLoadError
  unseen item '*' --timeout 0
  shot "templates-load-error-$look"
  stop_client
  expect_log "$user" "=== CLEAN SHUTDOWN"
done
