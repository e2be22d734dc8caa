/*
 * Turns cached snapshots, queued readings and per-clinic permissions into streams of views, and
 * sends new readings the other way, into the outbox and on to the drain. The combined watches read
 * the permissions map and the clock each time they recompute, so a permission change must both
 * update the map and signal the streams. A reading needs an author, set by startDraining, before
 * record will queue it. When the drain reports a reading accepted, a refresh of that patient
 * starts and the acceptance is published.
 */
#include "core/clinical/live/live_clinical_data.h"

#include "clinical_data/components/component_registry.h"
#include "clinical_data/errors.h"
#include "clinical_data/outbox/outbox_store.h"
#include "clinical_data/store/snapshot_store.h"
#include "core/clinical/drain/outbox_drain.h"
#include "core/clinical/live/combine_latest.h"
#include "core/clinical/resolve/resolver.h"
#include "core/clinical/sync/clinical_sync.h"

namespace orv::clinical {

namespace {

// Background refreshes report nothing.
QCoro::Task<> quietly(QCoro::Task<> task)
{
    // QCoro tasks start eagerly, so the work is already under way here. Awaiting it keeps the task
    // in this coroutine's frame until it ends, which lets callers drop the returned task.
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

bool needsAttention(const StageView& stage)
{
    // A stage held back only by unsupported components has no unsatisfied view, so it returns
    // false: the user could not fill in anything there.
    return !stage.satisfied && std::any_of(stage.components.cbegin(), stage.components.cend(),
                                           [](const auto& c) { return c.writable && !c.satisfied; });
}

} // namespace

// The base class is built before the members, so the three strings are still whole when the text
// is put together and are moved only afterwards.
ClinicalArgumentError::ClinicalArgumentError(QString name, QString invalidValue, QString message)
    : std::invalid_argument(QString(QStringLiteral("Invalid argument (") + name + QStringLiteral("): ") + message +
                                    QStringLiteral(": \"") + invalidValue + u'"')
                                .toStdString()),
      name_(std::move(name)), invalidValue_(std::move(invalidValue)), message_(std::move(message))
{
}

LiveClinicalData::LiveClinicalData(SnapshotStore& snapshot, ClinicalSync& sync, OutboxStore& outbox,
                                   OutboxDrain& drain, const Clock& clock, RandomSource& random)
    : snapshot_(snapshot), sync_(sync), outbox_(outbox), drain_(drain), clock_(clock), random_(random)
{
    // The callback captures this, so the drain must not call it once this object is gone; the
    // destructor takes it back.
    drain_.setOnAccepted(
        [this](qint64 clinic, qint64 patient, const QString& property) { onAccepted(clinic, patient, property); });
}

LiveClinicalData::~LiveClinicalData() { drain_.setOnAccepted({}); }

QString LiveClinicalData::randomId(RandomSource& random)
{
    // Each draw keeps its low 16 bits, padded to four digits: 0x1234002A gives "002a". Without the
    // padding the length would vary from one id to the next.
    QString id;
    id.reserve(32);
    for (int i = 0; i < 8; ++i)
        id += QStringLiteral("%1").arg(random.nextUInt32() & 0xFFFFu, 4, 16, QLatin1Char('0'));
    return id;
}

Stream<QList<StageView>> LiveClinicalData::watchStages(qint64 clinicId, qint64 patientId)
{
    auto resolved = combineLatest<QList<StageView>>(
        std::function([this, clinicId, patientId](const QList<BlueprintStage>& blueprint,
                                                  const std::optional<PatientSnapshot>& patient,
                                                  const std::optional<VisitSnapshot>& visit,
                                                  const QList<OutboxEntry>& entries) {
            // A patient with no cached snapshot is resolved as one without properties, so the
            // stages still appear and queued readings still show on them.
            return resolveStages(blueprint, visit, clock_.now(), entries, patient.value_or(PatientSnapshot{patientId, {}}),
                                 permissions_.value(clinicId));
        }),
        permissionsChanged_.stream(), snapshot_.watchBlueprint(clinicId), snapshot_.watchPatient(clinicId, patientId),
        snapshot_.watchCurrentVisit(clinicId, patientId), outbox_.watchForPatient(clinicId, patientId));
    // Wrapping the combined stream ties the freshness check to each listen instead of to the
    // creation of the stream. The refresh is not awaited, so the listener is attached without
    // waiting for it to end.
    return Stream<QList<StageView>>([this, clinicId, patientId, resolved](Listener<QList<StageView>> l) {
        quietly(sync_.ensurePatientFresh(clinicId, patientId));
        return resolved.listen(l.onData, l.onError);
    });
}

Stream<QSet<qint64>> LiveClinicalData::watchAttention(qint64 clinicId, QSet<QString> stages)
{
    return combineLatest<QSet<qint64>>(
        std::function([this, clinicId, stages](const QList<BlueprintStage>& blueprint, const PatientMap& patients,
                                               const OpenVisitMap& visits, const OutboxByPatient& outbox) {
            // Permissions and time are read once per run, so every patient in it is judged by the
            // same rules at the same instant.
            const auto permissions = permissions_.value(clinicId);
            const auto now = clock_.now();
            // Both indexes hold pointers into the arguments, valid only during this call. They
            // save a search through visits and entries for each patient; a patient missing from an
            // index yields a null pointer.
            QHash<qint64, const VisitSnapshot*> visitOf;
            for (const auto& [id, visit] : visits)
                visitOf.insert(id, &visit);
            QHash<qint64, const QList<OutboxEntry>*> entriesOf;
            for (const auto& [id, entries] : outbox)
                entriesOf.insert(id, &entries);
            QSet<qint64> out;
            // Only cached patients are examined, so an open visit or a queued entry without a
            // patient snapshot adds nothing to the result.
            for (const auto& [id, patient] : patients) {
                const auto* visit = visitOf.value(id);
                const auto* entries = entriesOf.value(id);
                const auto resolved = resolveStages(blueprint, visit ? std::optional(*visit) : std::nullopt, now,
                                                    entries ? *entries : QList<OutboxEntry>{}, patient, permissions);
                // One matching stage is enough. An empty stages set matches none, so the result is
                // then empty.
                if (std::any_of(resolved.cbegin(), resolved.cend(),
                                [&](const StageView& s) { return stages.contains(s.stage) && needsAttention(s); }))
                    out.insert(id);
            }
            return out;
        }),
        permissionsChanged_.stream(), snapshot_.watchBlueprint(clinicId), snapshot_.watchAllPatients(clinicId),
        snapshot_.watchOpenVisits(clinicId), outbox_.watchForClinic(clinicId));
}

Stream<StageLabels> LiveClinicalData::watchStageLabels(qint64 clinicId)
{
    return snapshot_.watchBlueprint(clinicId).map([](const QList<BlueprintStage>& blueprint) {
        StageLabels labels;
        // Blueprint order is kept. StageLabel is filled by position with English first, while
        // StageView has Arabic first, so the two orders must not be mixed up.
        for (const auto& s : blueprint)
            labels.emplace_back(s.stage, StageLabel{s.labelEn, s.labelAr});
        return labels;
    });
}

Stream<int> LiveClinicalData::watchPendingCount()
{
    // The author is read when the stream is requested, not while it runs: a stream taken while
    // signed out stays at zero, so callers must ask again after startDraining.
    if (!author_)
        return Stream<int>::single(0);
    return outbox_.watchPendingCount(*author_);
}

Stream<QList<RejectedEntryView>> LiveClinicalData::watchRejected(qint64 clinicId)
{
    return outbox_.watchRejected(clinicId).map([this, clinicId](const QList<OutboxEntry>& entries) {
        const auto permissions = permissions_.value(clinicId);
        QList<RejectedEntryView> views;
        for (const auto& e : entries) {
            // Without a local definition the component id stands in for both labels. The stage is
            // then unknown too, so canWrite falls back to true.
            const auto* def = componentFor(e.componentId, e.componentVersion);
            views.push_back(RejectedEntryView{
                e.idempotencyKey, e.componentId, def ? def->labelAr() : e.componentId,
                def ? def->labelEn() : e.componentId, e.value, e.recordedAt,
                e.rejection ? e.rejection->detail.value_or(QString()) : QString(),
                e.rejection ? e.rejection->code : std::nullopt, def ? permissions.canWrite(def->stage()) : true});
        }
        return views;
    });
}

Stream<bool> LiveClinicalData::watchSending() { return drain_.sending(); }

Stream<bool> LiveClinicalData::watchAppOutdated()
{
    return snapshot_.watchAllComponents()
        .map([](const QList<BlueprintComponent>& components) {
            // A single component without a local definition makes this true; an empty list gives
            // false. The later distinct drops repeats, so listeners hear only changes.
            return std::any_of(components.cbegin(), components.cend(),
                               [](const auto& c) { return componentFor(c.componentId, c.version) == nullptr; });
        })
        .distinct();
}

QCoro::Task<> LiveClinicalData::record(qint64 clinicId, qint64 patientId, QString componentId, int version,
                                       Json value)
{
    if (!author_)
        throw ClinicalStateError(QStringLiteral(
            "No authenticated user: an entry must carry its author, because the server stamps recorded_by from "
            "whoever uploads it. Call startDraining first."));
    const auto* def = componentFor(componentId, version);
    if (!def)
        throw ClinicalArgumentError(QStringLiteral("componentId"), componentId,
                                    QStringLiteral("this build has no implementation for version ") +
                                        QString::number(version) +
                                        QStringLiteral(", so it cannot have drawn a field for it either"));
    // What gets queued is the value validate returns, not the one passed in.
    Json normalised = def->validate(value, clock_.now());
    // The same instant serves as the reading's recorded time and as the time given to enqueue.
    const QDateTime now = clock_.now().toLocalTime();
    // Fields are filled by position. Braced initialisers run left to right, so the first id takes
    // draws 1 to 8 and the second draws 9 to 16.
    OutboxEntry entry{randomId(random_), *author_,         clinicId,  patientId, def->componentId(),
                      def->version(),    def->propertyKey(), std::move(normalised), def->qualityTier(),
                      randomId(random_), now,               OutboxStatus::pending, 0, std::nullopt};
    // The entry is stored before the drain is woken, so that the drain can find it. If storing
    // fails, the error reaches the caller and the drain is not woken.
    co_await outbox_.enqueue(std::move(entry), now);
    drain_.drainNow();
}

QCoro::Task<> LiveClinicalData::dismissRejected(QString idempotencyKey)
{
    co_await outbox_.discardRejected(std::move(idempotencyKey));
}

QCoro::Task<> LiveClinicalData::resubmitRejected(QString idempotencyKey)
{
    // The entry must be back in the queue before the drain is woken, as in record.
    co_await outbox_.requeue(std::move(idempotencyKey));
    drain_.drainNow();
}

void LiveClinicalData::startDraining(qint64 authorId)
{
    author_ = authorId;
    drain_.start(authorId);
}

void LiveClinicalData::stopDraining()
{
    // The author goes first, so record refuses new readings from here on. Permissions are kept;
    // they belong to clinics and not to the author.
    author_.reset();
    drain_.stop();
}

void LiveClinicalData::setPermissions(qint64 clinicId, ClinicalPermissions permissions)
{
    // The map must change before the signal, because the watches read it while recomputing. The 0
    // is a bare trigger that the combining functions do not receive.
    permissions_.insert(clinicId, std::move(permissions));
    permissionsChanged_.add(0);
}

QCoro::Task<> LiveClinicalData::refreshAll(qint64 clinicId)
{
    drain_.drainNow();
    co_await sync_.refreshClinic(clinicId);
}

QCoro::Task<> LiveClinicalData::onInvalidated(qint64 clinicId, qint64 patientId)
{
    // Only a patient in the working set is fetched at once; any other is just marked stale, and no
    // request for it starts here.
    const auto workingSet = co_await snapshot_.workingSetPatientIds(clinicId);
    if (workingSet.contains(patientId))
        co_await sync_.refreshPatient(clinicId, patientId);
    else
        co_await snapshot_.markPatientStale(clinicId, patientId);
}

void LiveClinicalData::onAccepted(qint64 clinicId, qint64 patientId, const QString& propertyKey)
{
    // The refresh is started but not awaited, so listeners to accepted() must not assume that the
    // cache already holds the new value.
    quietly(sync_.refreshPatient(clinicId, patientId));
    accepted_.add(AcceptedWrite{clinicId, patientId, propertyKey});
}

} // namespace orv::clinical
