/*
 * Fetches clinical state over HTTP in steps that request a path, check the status, parse the body
 * and only then write to the store, so a bad status or body leaves the stored data alone.
 * refreshClinic and refreshPatient go through the coalescer, which joins callers of the same key;
 * the single steps, called directly, do not. A sequence stops at the first exception, but what its
 * earlier steps saved stays saved.
 */
#include "core/clinical/sync/clinical_sync.h"

#include "clinical_data/store/snapshot_store.h"
#include "core/clinical/sync/clinical_endpoints.h"

namespace orv::clinical {

namespace {

// Only 200 passes, so other 2xx replies throw too; a 304 has to be handled before this call, as
// refreshBlueprint does.
void expectOk(const ClinicalHttpResponse& reply, const char* what)
{
    if (reply.status != 200)
        throw ClinicalSyncException(QLatin1String(what) + QStringLiteral(": unexpected status"), reply.status);
}

} // namespace

QCoro::Task<> ClinicalSync::refreshClinic(qint64 clinicId)
{
    // Named, not temporaries inside co_await (GCC 12).
    const QString key = QStringLiteral("clinic:") + QString::number(clinicId);
    // Called only when no run for the key is in flight; the coalescer then holds it, with its
    // captured id, until the run ends.
    const std::function<QCoro::Task<>()> start = [this, clinicId] { return runClinic(clinicId); };
    co_await inFlight_.run(key, start);
}

QCoro::Task<> ClinicalSync::runClinic(qint64 clinicId)
{
    // refreshCurrentVisits takes its patient ids from the stored working set, so the working set
    // must be saved before it runs.
    co_await refreshBlueprint(clinicId);
    co_await refreshWorkingSet(clinicId);
    co_await refreshCurrentVisits(clinicId);
}

QCoro::Task<> ClinicalSync::refreshBlueprint(qint64 clinicId)
{
    const ClinicCacheState cache = co_await store_.cacheState(clinicId);
    QList<std::pair<QString, QString>> headers;
    if (cache.blueprintEtag)
        headers.append({QStringLiteral("If-None-Match"), *cache.blueprintEtag});
    const auto reply = co_await http_.get(ClinicalEndpoints::blueprint(clinicId), headers);
    // A 304 carries no body, so parsing is skipped and the store is just given the new time.
    if (reply.status == 304) {
        co_await store_.markBlueprintFresh(clinicId, clock_.now());
        co_return;
    }
    expectOk(reply, "blueprint");
    auto stages = ClinicalDtos::parseBlueprint(reply.body);
    co_await store_.saveBlueprint(clinicId, reply.header(u"etag"), clock_.now(), std::move(stages));
}

QCoro::Task<> ClinicalSync::refreshWorkingSet(qint64 clinicId)
{
    const auto reply = co_await http_.get(ClinicalEndpoints::workingSet(clinicId));
    expectOk(reply, "working set");
    auto parsed = ClinicalDtos::parseWorkingSet(reply.body);
    co_await store_.saveWorkingSet(clinicId, parsed.generatedAt, std::move(parsed.patients));
}

QCoro::Task<> ClinicalSync::refreshCurrentVisits(qint64 clinicId)
{
    // Read before the request: the saved visits replace those of the
    // patients that were in the working set when it went out.
    auto ids = co_await store_.workingSetPatientIds(clinicId);
    const auto reply = co_await http_.get(ClinicalEndpoints::currentVisits(clinicId));
    expectOk(reply, "current visits");
    auto parsed = ClinicalDtos::parseCurrentVisits(reply.body);
    co_await store_.saveCurrentVisits(clinicId, std::move(ids), parsed.generatedAt, std::move(parsed.visits));
}

// The colon between the ids keeps keys apart: clinic 1 with patient 23 gives patient:1:23, clinic
// 12 with patient 3 gives patient:12:3.
QCoro::Task<> ClinicalSync::refreshPatient(qint64 clinicId, qint64 patientId)
{
    // Named, not temporaries inside co_await (GCC 12).
    const QString key = QStringLiteral("patient:") + QString::number(clinicId) + u':' + QString::number(patientId);
    const std::function<QCoro::Task<>()> start = [this, clinicId, patientId] { return runPatient(clinicId, patientId); };
    co_await inFlight_.run(key, start);
}

QCoro::Task<> ClinicalSync::runPatient(qint64 clinicId, qint64 patientId)
{
    const auto reply = co_await http_.get(ClinicalEndpoints::patient(clinicId, patientId));
    expectOk(reply, "patient");
    auto snapshot = ClinicalDtos::parsePatient(reply.body);
    co_await store_.savePatient(clinicId, clock_.now(), std::move(snapshot));
    // Runs after the save, so if the history fails the new patient data stays while the callers
    // still get the exception.
    co_await refreshVisitHistory(clinicId, patientId);
}

QCoro::Task<VisitHistoryPage> ClinicalSync::refreshVisitHistory(qint64 clinicId, qint64 patientId)
{
    const auto reply = co_await http_.get(ClinicalEndpoints::patientVisits(clinicId, patientId));
    expectOk(reply, "visit history");
    auto page = ClinicalDtos::parseVisitPage(reply.body, patientId);
    co_await store_.saveVisitHistory(clinicId, page.visits);
    co_return page;
}

QCoro::Task<> ClinicalSync::ensurePatientFresh(qint64 clinicId, qint64 patientId)
{
    const auto status = co_await store_.patientStatus(clinicId, patientId);
    // An empty status means no cached row. Callers that find the same patient stale at the same
    // time share one run through refreshPatient.
    if (!status || status->stale)
        co_await refreshPatient(clinicId, patientId);
}

} // namespace orv::clinical
