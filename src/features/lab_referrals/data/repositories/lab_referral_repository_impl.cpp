/*
 * Runs each lab call as a coroutine along one path: copy the data source pointer, wrap the remote
 * call in a closure, await it through a guard, then answer the failure or the mapped value.
 * Clinic-scoped calls go through guardClinicRequest, whose closure receives the clinic id as `c`;
 * the two catalogue calls, createTest and searchTests, go through guardRequest, whose closure
 * takes nothing. Wire models stop here: callers see entities, a plain string or no value.
 */
#include "features/lab_referrals/data/repositories/lab_referral_repository_impl.h"

#include "features/lab_referrals/data/mappers/lab_mapper.h"
#include "features/lab_referrals/data/mappers/lab_referral_mapper.h"

#include "core/error/clinic_request_guard.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

namespace {

// Maps a list element by element, keeping order and length; an empty list gives an empty list.
// Mapper must be named by the caller, while Model is deduced from the argument.
template <typename Mapper, typename Model>
auto mapAll(const QList<Model>& models)
{
    // decltype does not evaluate its operand, so first() never runs and an empty `models` is fine
    // here.
    QList<decltype(Mapper::toEntity(models.first()))> out;
    out.reserve(models.size());
    for (const Model& model : models)
        out.append(Mapper::toEntity(model));
    return out;
}

} // namespace

// Builds the body without touching any member, which is why it can be static. Optional parts are
// left out rather than sent as null.
Json LabReferralRepositoryImpl::referralBody(qint64 labId, const QList<LabReferralLineItem>& lineItems,
                                             const QString& notes, qint64 patientId, LabReferralUrgency urgency,
                                             std::optional<qint64> visitId)
{
    Json body = Json::object();
    body["lab_id"] = labId;
    body["patient_id"] = patientId;
    // Without a visit the key is absent from the body, not null.
    if (visitId)
        body["visit_id"] = *visitId;
    body["urgency"] = toStd(labReferralUrgencyName(urgency));
    // Notes of spaces only count as no notes: "  " trims to "" and the key is dropped, while "
    // fasting " is sent as "fasting".
    if (const QString trimmed = notes.trimmed(); !trimmed.isEmpty())
        body["notes"] = toStd(trimmed);
    // Starts as an array, so a referral without lines still sends `[]`. Lines keep the order of
    // the draft.
    Json lines = Json::array();
    for (const LabReferralLineItem& line : lineItems)
        lines.push_back(LabReferralLineItemRequest::toRequestJson(line));
    body["line_items"] = std::move(lines);
    return body;
}

QCoro::Task<Result<QList<LabReferral>>> LabReferralRepositoryImpl::getReferralsForPatient(qint64 patientId)
{
    // The closure owns its own pointer to the data source instead of capturing `this`, so the
    // request does not depend on the repository still existing when it runs. The other calls do
    // the same.
    auto remote = remote_;
    auto request = [remote, patientId](qint64 c) { return remote->listForPatient(c, patientId); };
    auto answer = co_await guardClinicRequest<QList<LabReferralModel>>(preferences_->getClinicId(), std::move(request));
    // Past the await only locals are read, no members; keep it so, since a coroutine's `this` owns
    // nothing.
    if (!answer)
        co_return fail(answer.error());
    co_return mapAll<LabReferralModelMapper>(*answer);
}

QCoro::Task<Result<QList<Lab>>> LabReferralRepositoryImpl::getLabs()
{
    auto remote = remote_;
    auto request = [remote](qint64 c) { return remote->getLabs(c); };
    auto answer = co_await guardClinicRequest<QList<LabModel>>(preferences_->getClinicId(), std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return mapAll<LabModelMapper>(*answer);
}

QCoro::Task<Result<QList<LabTest>>> LabReferralRepositoryImpl::getLabTests(qint64 labId)
{
    auto remote = remote_;
    // labId is captured by value because the closure may run after this statement; the clinic id
    // comes in only when the guard calls it.
    auto request = [remote, labId](qint64 c) { return remote->getLabTests(c, labId); };
    auto answer = co_await guardClinicRequest<QList<LabTestModel>>(preferences_->getClinicId(), std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return mapAll<LabTestModelMapper>(*answer);
}

// The key arrives from the caller and is passed on as it is. Making a new one here would turn a
// retry of the same user action into a separate request.
QCoro::Task<Result<LabReferral>> LabReferralRepositoryImpl::createReferral(qint64 labId,
                                                                           QList<LabReferralLineItem> lineItems,
                                                                           QString notes, qint64 patientId,
                                                                           LabReferralUrgency urgency,
                                                                           std::optional<qint64> visitId,
                                                                           QString idempotencyKey)
{
    auto remote = remote_;
    // The body is built once, before the wait, and captured, so each run of the closure sends the
    // same content under the same key.
    Json body = referralBody(labId, lineItems, notes, patientId, urgency, visitId);
    auto request = [remote, body, key = std::move(idempotencyKey)](qint64 c) { return remote->create(body, c, key); };
    auto answer = co_await guardClinicRequest<LabReferralModel>(preferences_->getClinicId(), std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return LabReferralModelMapper::toEntity(*answer);
}

QCoro::Task<Result<LabReferral>> LabReferralRepositoryImpl::getReferral(qint64 referralId)
{
    auto remote = remote_;
    auto request = [remote, referralId](qint64 c) { return remote->get(c, referralId); };
    auto answer = co_await guardClinicRequest<LabReferralModel>(preferences_->getClinicId(), std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return LabReferralModelMapper::toEntity(*answer);
}

// There is no value to map, so the guard's result, success or failure, is returned directly. The
// caller has to read the referral again to see its new status.
QCoro::Task<Result<void>> LabReferralRepositoryImpl::revokeReferral(qint64 referralId)
{
    auto remote = remote_;
    auto request = [remote, referralId](qint64 c) { return remote->revoke(c, referralId); };
    co_return co_await guardClinicRequest<void>(preferences_->getClinicId(), std::move(request));
}

QCoro::Task<Result<Lab>> LabReferralRepositoryImpl::createLab(QString name, QString phone)
{
    auto remote = remote_;
    // Only the name is trimmed, " City Lab " becoming "City Lab"; the phone goes out as typed.
    auto request = [remote, name = name.trimmed(), phone](qint64 c) { return remote->createLab(c, name, phone); };
    auto answer = co_await guardClinicRequest<LabModel>(preferences_->getClinicId(), std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return LabModelMapper::toEntity(*answer);
}

// Adds to the shared catalogue only. Putting the new test on a lab's menu takes a separate
// attachTest with the id returned here.
QCoro::Task<Result<LabTest>> LabReferralRepositoryImpl::createTest(QString code, QString name)
{
    auto remote = remote_;
    // No clinic parameter, so the call works without a selected clinic and must go through
    // guardRequest. Code and name are both trimmed.
    auto request = [remote, code = code.trimmed(), name = name.trimmed()] { return remote->createTest(code, name); };
    auto answer = co_await guardRequest<LabTestModel>(std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return LabTestModelMapper::toEntity(*answer);
}

QCoro::Task<Result<void>> LabReferralRepositoryImpl::attachTest(qint64 labId, qint64 testId)
{
    auto remote = remote_;
    // Clinic, lab and test are all integer ids, so swapped arguments would still compile; the
    // remote order is clinic, lab, test.
    auto request = [remote, labId, testId](qint64 c) { return remote->attachTest(c, labId, testId); };
    co_return co_await guardClinicRequest<void>(preferences_->getClinicId(), std::move(request));
}

QCoro::Task<Result<void>> LabReferralRepositoryImpl::detachTest(qint64 labId, qint64 testId)
{
    auto remote = remote_;
    auto request = [remote, labId, testId](qint64 c) { return remote->detachTest(c, labId, testId); };
    co_return co_await guardClinicRequest<void>(preferences_->getClinicId(), std::move(request));
}

QCoro::Task<Result<QString>> LabReferralRepositoryImpl::getAttachmentDownloadUrl(qint64 attachmentId,
                                                                                 qint64 referralId)
{
    auto remote = remote_;
    auto request = [remote, attachmentId, referralId](qint64 c) {
        // The clinic id sits between the two other ids here, not first as in the neighbouring
        // calls. All three are qint64, so the compiler would not notice a changed order.
        return remote->getAttachmentDownloadUrl(attachmentId, c, referralId);
    };
    co_return co_await guardClinicRequest<QString>(preferences_->getClinicId(), std::move(request));
}

QCoro::Task<Result<QList<LabTest>>> LabReferralRepositoryImpl::searchTests(QString query)
{
    auto remote = remote_;
    // The query is forwarded untrimmed, and an empty one is sent too.
    auto request = [remote, query] { return remote->searchTests(query); };
    auto answer = co_await guardRequest<QList<LabTestModel>>(std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return mapAll<LabTestModelMapper>(*answer);
}

} // namespace orv
