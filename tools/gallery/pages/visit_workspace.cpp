// The visit page's pieces: the workspace column with its tab bar (live and
// on a past visit), the attachments panel, and the previous visits grid.
#include "gallery.h"

#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"
#include "core/widgets/visit_draft_registry.h"
#include "features/active_visit/presentation/widgets/attachments_panel/attachments_panel.h"
#include "features/active_visit/presentation/widgets/previous_visits_reference_sheet/json_grid.h"
#include "features/active_visit/presentation/state/json_table.h"
#include "features/active_visit/presentation/entry/visit_tab_hosts.h"
#include "features/active_visit/presentation/widgets/workspace_column/workspace_column.h"

#include <QVBoxLayout>

namespace orv::gallery {
namespace {

// Counted back from now, so that an age such as ten days stays the same whenever the gallery runs.
// The clock is read on each call, so two calls with the same number may differ by a moment.
QDateTime daysAgo(int days) { return QDateTime::currentDateTimeUtc().addDays(-days); }

// Patient 12 is the same one visitPage() puts on the page; keep the two equal. A visit that is not
// closed leaves closedAt unset.
Visit visitOf(qint64 id, int daysBack, std::optional<QString> title, bool closed, QList<VisitAttachment> files = {})
{
    Visit v;
    v.id = id;
    v.patientId = 12;
    v.createdAt = daysAgo(daysBack);
    // A closed visit lasts 1800 seconds, half an hour. The pages close only visits at least 10
    // days old, so the end is not in the future; closing one with daysBack 0 would put it there.
    if (closed)
        v.closedAt = v.createdAt.addSecs(1800);
    v.title = std::move(title);
    v.attachments = std::move(files);
    return v;
}

// The visit id is not checked against the visit that receives the file, so callers must pass
// matching ones, as with file 20, made for visit 2 and put in its list.
VisitAttachment fileOf(qint64 id, qint64 visit, const QString& name, int daysBack)
{
    return {.id = id, .visitId = visit, .fileName = name, .createdAt = daysAgo(daysBack)};
}

// The live and the past page share all their data and differ only in selectedVisitId: past selects
// visit 1, live selects visit 2. The current visit is 2 in both, and that inequality is what makes
// the page a past one.
ActiveVisitLoaded visitPage(const Look& look, bool past)
{
    Visit earlier = visitOf(1, 10, look.pick(QStringLiteral("Follow-up"), QStringLiteral("مراجعة")), true);
    earlier.notes = {VisitNote{.id = 9, .author = 5, .body = look.pick(QStringLiteral("Cough improving."),
                                                                        QStringLiteral("السعال في تحسن."))}};
    ActiveVisitLoaded p;
    p.patient.id = 12;
    p.patient.fullName = look.pick(QStringLiteral("Sara Ali"), QStringLiteral("سارة علي"));
    p.patient.gender = QStringLiteral("female");
    p.patient.age = 34;
    p.patient.clinicId = 3;
    p.patient.visits = {visitOf(2, 0, std::nullopt, false), earlier};
    // Only reading permissions are granted. A page that should show something the user may write
    // or change needs further names here.
    p.capabilities = ClinicCapabilities({QStringLiteral("patient.read_profile"), QStringLiteral("visit.read_notes"),
                                         QStringLiteral("prescription.read"), QStringLiteral("lab.read"),
                                         QStringLiteral("referral.read"), QStringLiteral("report.read")},
                                        true);
    p.activeTab = VisitTab::clinical;
    p.currentVisitId = 2;
    p.selectedVisitId = past ? 1 : 2;
    return p;
}

// Every tab hosted by its stand-in body.
const VisitTabHosts& standInHosts()
{
    // Built on first use and kept until the program ends, because the workspace column is given
    // the address of this object and not a copy. A local value here would leave that pointer
    // dangling.
    static const VisitTabHosts hosts = [] {
        VisitTabHosts h;
        for (VisitTab tab : {VisitTab::clinical, VisitTab::note, VisitTab::prescription, VisitTab::lab, VisitTab::referral,
                             VisitTab::report})
            h.provide(tab, visitTabStandIn());
        return h;
    }();
    return hosts;
}

// The registry and its scope are put on the window before the column is constructed, so they are
// in place while its children are built. The window owns them, which is why the scope needs no
// variable.
void workspace(QWidget& window, const Look& look, bool past)
{
    auto* registry = new VisitDraftRegistry(&window);
    new VisitDraftScope(registry, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tab callback does nothing, so choosing a tab does not change the page data, and
    // activeTab stays clinical as visitPage() set it.
    layout->addWidget(new WorkspaceColumn(visitPage(look, past), &standInHosts(), nullptr, [](VisitTab) {}, look.dark, &window));
}

const Register live(QStringLiteral("visit-workspace"), {900, 640}, [](QWidget& window, const Look& look) {
    workspace(window, look, false);
});

const Register pastVisit(QStringLiteral("visit-workspace-past"), {900, 640}, [](QWidget& window, const Look& look) {
    workspace(window, look, true);
});

const Register attachments(QStringLiteral("visit-attachments"), {300, 720}, [](QWidget& window, const Look& look) {
    AttachmentsPanelInputs in;
    // Deliberately mixed input: the visits are 30, 0 and 60 days old, so not in date order, and
    // visit 3 has neither title nor files. Here visit 1 is the current one, unlike in visitPage().
    in.visits = {visitOf(2, 30, look.pick(QStringLiteral("Follow-up"), QStringLiteral("مراجعة")), true,
                         {fileOf(20, 2, QStringLiteral("chest-x-ray.pdf"), 30)}),
                 visitOf(1, 0, look.pick(QStringLiteral("Cough"), QStringLiteral("سعال")), false),
                 visitOf(3, 60, std::nullopt, true)};
    in.documents = {PatientAttachment{.id = 1, .uuid = QStringLiteral("u1"), .fileName = QStringLiteral("national-id.pdf"),
                                      .createdAt = daysAgo(0)},
                    PatientAttachment{.id = 2, .uuid = QStringLiteral("u2"), .fileName = QStringLiteral("lab-results.pdf"),
                                      .createdAt = daysAgo(45)}};
    in.selectedVisitId = 1;
    in.currentVisitId = 1;
    // The files of the current visit go in through this list; its entry in the visits above
    // carries none. File 10 is made for visit 1 to match currentVisitId.
    in.currentFiles = {fileOf(10, 1, QStringLiteral("referral-letter.docx"), 0)};
    // Nothing on this page moves the upload forward, so the entry keeps its uploading state for as
    // long as the window is shown.
    in.pending = {PendingAttachment{QStringLiteral("/tmp/scan.pdf"), QStringLiteral("scan.pdf"), QStringLiteral("/tmp/scan.pdf"),
                                    120000, AttachmentUploadStatus::uploading}};
    in.add = [] {};
    // The callbacks answer at once and refuse: removing returns false and resolving gives no path.
    // Clicking through the panel therefore neither deletes nor opens a file.
    in.remove = [](qint64, qint64) -> QCoro::Task<bool> { co_return false; };
    in.resolve = [](qint64, qint64) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    AttachmentsPanelServices services;
    // The real clock, to agree with daysAgo(): with a fixed clock, the ages computed from these
    // dates would drift from the intended 0, 30, 45 and 60 days.
    services.cards.clock = &SystemClock::instance();
    services.resolveDocument = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    services.deleteDocument = [](QString) -> QCoro::Task<bool> { co_return false; };
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AttachmentsPanel(std::move(in), std::move(services), &window));
});

// The rows differ in their keys on purpose. "labs" is only in the first and "extra" only in the
// third, which also lacks "weight", while "pulse" in the second is present but null. The table
// thus has to deal with a missing key as well as an empty value, besides a long text, Arabic,
// booleans and a nested array.
const Register grid(QStringLiteral("visit-previous-visits-grid"), {900, 420}, [](QWidget& window, const Look& look) {
    QList<VisitsTableRow> rows;
    for (const char* row :
         {R"({"visit_id": 1, "date": "2026-01-05", "pulse": 72, "temp": 36.6, "weight": 80.0, "diagnosis": "Acute bronchitis with a long note that wraps onto more lines than the grid will show in one cell", "smoker": false, "labs": [1, "a"]})",
          R"({"visit_id": 2, "date": "2025-12-01", "pulse": null, "temp": 37.25, "weight": 79.5, "diagnosis": "التهاب الحلق", "smoker": true})",
          R"({"visit_id": 3, "date": "2025-11-11", "pulse": 64, "temp": 36.9, "diagnosis": null, "smoker": true, "extra": "only here"})"})
        rows << Json::parse(row);
    auto* layout = new QVBoxLayout(&window);
    auto* table = new JsonGrid(look.dark, &window, &QtTimerSource::instance());
    table->setTable(JsonTable::fromRows(std::move(rows)));
    layout->addWidget(table);
});

} // namespace
} // namespace orv::gallery
