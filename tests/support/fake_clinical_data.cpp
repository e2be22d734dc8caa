/*
 * Stands in for the clinical engine: what a test sets or emits goes out through stream
 * controllers, and what a screen writes is kept in lists for the test to read. Stages are passed
 * on without being kept here, while the other values are remembered for later listeners.
 * Controllers kept per clinic, or per clinic and patient, are made on first use from either side,
 * so a test may feed them before or after the screen starts to watch.
 */
#include "support/fake_clinical_data.h"

#include "clinical_data/components/component_registry.h"

#include <QCoroFuture>
#include <QPromise>

namespace orv::test {

using namespace clinical;

template <typename T>
Stream<T> FakeClinicalData::Latest<T>::stream() const
{
    auto changes = this->changes.stream();
    const Latest* self = this;
    return Stream<T>([self, changes](Listener<T> l) {
        // The value is read when someone listens, not when the stream is made, so one set in
        // between still comes first. With none set, nothing is given until the first change. The
        // raw self pointer means the fake must outlive its streams.
        if (self->value && l.onData)
            l.onData(*self->value);
        return changes.listen(l.onData, l.onError);
    });
}

StreamController<QList<StageView>>& FakeClinicalData::stagesOf(qint64 clinicId, qint64 patientId)
{
    auto& slot = stages_[{clinicId, patientId}];
    if (!slot)
        slot = std::make_unique<StreamController<QList<StageView>>>();
    return *slot;
}

void FakeClinicalData::emitStages(qint64 clinicId, qint64 patientId, const QList<StageView>& stages)
{
    stagesOf(clinicId, patientId).add(stages);
}

void FakeClinicalData::failStages(qint64 clinicId, qint64 patientId, std::exception_ptr error)
{
    stagesOf(clinicId, patientId).addError(error);
}

std::size_t FakeClinicalData::stageListeners(qint64 clinicId, qint64 patientId) const
{
    // Looks up without creating, so a pair nobody has used gives 0 and the map stays as it was.
    const auto it = stages_.find({clinicId, patientId});
    return it == stages_.end() ? 0 : it->second->listenerCount();
}

void FakeClinicalData::setSending(bool sending) { sending_.set(sending); }
void FakeClinicalData::setPendingCount(int count) { pending_.set(count); }
void FakeClinicalData::setAppOutdated(bool outdated) { outdated_.set(outdated); }
void FakeClinicalData::failAppOutdated(std::exception_ptr error)
{
    // Kept for later watchers as well as sent to the present ones; setAppOutdated does not clear
    // it.
    outdatedError_ = error;
    outdated_.changes.addError(error);
}

namespace {
template <typename L>
L& slotOf(std::map<qint64, std::unique_ptr<L>>& map, qint64 key)
{
    auto& slot = map[key];
    if (!slot)
        slot = std::make_unique<L>();
    return *slot;
}
} // namespace

void FakeClinicalData::setRejected(qint64 clinicId, const QList<RejectedEntryView>& entries)
{
    slotOf(rejected_, clinicId).set(entries);
}
void FakeClinicalData::setAttention(qint64 clinicId, const QSet<qint64>& patients)
{
    slotOf(attention_, clinicId).set(patients);
}
void FakeClinicalData::setStageLabels(qint64 clinicId, const StageLabels& labels)
{
    slotOf(labels_, clinicId).set(labels);
}

Stream<QList<StageView>> FakeClinicalData::watchStages(qint64 clinicId, qint64 patientId)
{
    // Counted before the throw, so lookups that fail count too.
    ++watchStagesCalls;
    if (watchStagesThrows)
        std::rethrow_exception(watchStagesThrows);
    return stagesOf(clinicId, patientId).stream();
}

Stream<QSet<qint64>> FakeClinicalData::watchAttention(qint64 clinicId, QSet<QString>)
{
    // The stage filter is ignored: a watcher gets whatever set the test gave for the clinic.
    return slotOf(attention_, clinicId).stream();
}
Stream<StageLabels> FakeClinicalData::watchStageLabels(qint64 clinicId) { return slotOf(labels_, clinicId).stream(); }
Stream<int> FakeClinicalData::watchPendingCount() { return pending_.stream(); }
Stream<QList<RejectedEntryView>> FakeClinicalData::watchRejected(qint64 clinicId)
{
    return slotOf(rejected_, clinicId).stream();
}
Stream<bool> FakeClinicalData::watchSending() { return sending_.stream(); }

Stream<bool> FakeClinicalData::watchAppOutdated()
{
    // The error is taken when the watch is made. A listener gets it first, then the current value
    // if one was set, then the changes.
    auto error = outdatedError_;
    auto inner = outdated_.stream();
    return Stream<bool>([error, inner](Listener<bool> l) {
        if (error && l.onError)
            l.onError(error);
        return inner.listen(l.onData, l.onError);
    });
}

QCoro::Task<> FakeClinicalData::record(qint64 clinicId, qint64 patientId, QString componentId, int version, Json value)
{
    // Logged before any wait or failure, so failed attempts show up as well.
    records.append({clinicId, patientId, componentId, version, value});
    std::exception_ptr error;
    // One entry is used up per call: with a null and then an error queued, the first call succeeds
    // and the second throws.
    if (!recordThrows.isEmpty())
        error = recordThrows.takeFirst();
    if (recordHangs) {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        // A void future only tells that it finished, so the error travels beside it. It is stored
        // before finish(), which may let the waiting call go on.
        auto outcome = std::make_shared<std::exception_ptr>();
        hanging_.append(std::make_shared<std::function<void(std::exception_ptr)>>(
            [promise, outcome](std::exception_ptr e) {
                *outcome = e;
                promise->finish();
            }));
        co_await promise->future();
        if (*outcome)
            std::rethrow_exception(*outcome);
    }
    // A released call gets here too: the error given on release wins, otherwise the queued one is
    // thrown.
    if (error)
        std::rethrow_exception(error);
}

void FakeClinicalData::releaseHangingRecords(std::exception_ptr error)
{
    // The list is emptied first, so a record call made by a resumed caller waits for the next
    // release and does not disturb this loop.
    const auto hanging = std::exchange(hanging_, {});
    for (const auto& release : hanging)
        (*release)(error);
}

QCoro::Task<> FakeClinicalData::dismissRejected(QString idempotencyKey)
{
    dismissed.append(idempotencyKey);
    // Unlike recordThrows this is not used up: both dismissing and resubmitting fail until the
    // test clears it.
    if (writeThrows)
        std::rethrow_exception(writeThrows);
    // With no co_await here, this makes the function a coroutine, so the error reaches whoever
    // awaits the task.
    co_return;
}

QCoro::Task<> FakeClinicalData::resubmitRejected(QString idempotencyKey)
{
    resubmitted.append(idempotencyKey);
    if (writeThrows)
        std::rethrow_exception(writeThrows);
    co_return;
}

ComponentView componentView(QString componentId, std::optional<Json> value)
{
    ComponentView c;
    c.componentId = componentId;
    // Looked up at version 1. An id the registry does not know serves as its own key and labels
    // and is marked unsupported.
    if (const auto* definition = componentFor(componentId, 1)) {
        c.propertyKey = definition->propertyKey();
        c.labelEn = definition->labelEn();
        c.labelAr = definition->labelAr();
        c.groupId = definition->groupId();
    } else {
        c.propertyKey = componentId;
        c.labelEn = componentId;
        c.labelAr = componentId;
        c.supported = false;
    }
    c.writable = true;
    c.value = std::move(value);
    return c;
}

StageView stageView(QString key, QList<ComponentView> components)
{
    StageView s;
    s.stage = key;
    s.labelEn = key;
    s.labelAr = key;
    s.writable = true;
    s.satisfied = false;
    s.components = std::move(components);
    return s;
}

ComponentView collected(ComponentView c, Json value, SyncState sync, std::optional<QString> tier)
{
    c.value = std::move(value);
    // A rejected entry goes back to an unsatisfied input with its value kept; any other sync state
    // gives a satisfied reference.
    c.mode = sync == SyncState::rejected ? ComponentMode::input : ComponentMode::reference;
    c.syncState = sync;
    c.satisfied = sync != SyncState::rejected;
    c.qualityTier = std::move(tier);
    return c;
}

} // namespace orv::test
