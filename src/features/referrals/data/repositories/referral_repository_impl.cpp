/*
 * Sends referral requests for the selected clinic and hands the answers back as domain results.
 * Each request method reads the clinic id from the preferences, packs its arguments and the shared
 * data source into a lambda, and awaits guardClinicRequest with both. Create and get pass the
 * answer through mapped, so the model becomes a Referral inside the guarded request; the letter
 * draft and download link are plain strings, and revoke drops its answer. Nothing is kept between
 * calls.
 */
#include "features/referrals/data/repositories/referral_repository_impl.h"

#include "features/patients/domain/wire/patient_mappers.h"

#include "core/error/clinic_request_guard.h"
#include "core/l10n/digit_localization.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

namespace {

// Unknown falls through to "normal", so the body carries one of three words whatever the enum
// holds. The switch has no default, which lets a compiler with enum warnings point out a newly
// added urgency.
const char* urgencyName(ReferralUrgency urgency)
{
    switch (urgency) {
    case ReferralUrgency::low:
        return "low";
    case ReferralUrgency::urgent:
        return "urgent";
    case ReferralUrgency::normal:
    case ReferralUrgency::unknown: // never chosen: the composer offers the three
        break;
    }
    return "normal";
}

Json idArray(const QList<qint64>& ids)
{
    // Starting from Json::array() makes an empty list go out as [] and not as null; order and
    // duplicates are kept.
    Json out = Json::array();
    for (const qint64 id : ids)
        out.push_back(id);
    return out;
}

// Referral answers are read with the patient file's reader and mapper; an
// unreadable creation time throws JsonFormatError from the mapper.
QCoro::Task<std::expected<Referral, HttpError>> mapped(ReferralRemoteDataSource::Answer<ReferralModel> pending)
{
    // The pending answer is a by-value parameter, so it lives in this coroutine's frame until it
    // has been awaited.
    auto model = co_await std::move(pending);
    if (!model)
        co_return std::unexpected(std::move(model.error()));
    co_return ReferralModelMapper::toEntity(*model);
}

} // namespace

Json ReferralRepositoryImpl::createBody(qint64 contactId, ContactSource contactSource, const QString& letter,
                                        qint64 patientId, const QList<qint64>& sharedFileIds,
                                        const QList<qint64>& sharedVisitIds, ReferralUrgency urgency)
{
    Json body = Json::object();
    body["contact_id"] = contactId;
    body["contact_source"] = toStd(contactSourceName(contactSource));
    body["patient_id"] = patientId;
    body["urgency"] = urgencyName(urgency);
    // The blank check and the stored value use the same trimmed copy: "  Hello " is sent as
    // "Hello", and spaces alone leave no key.
    const QString trimmed = letter.trimmed();
    if (!trimmed.isEmpty())
        body["letter"] = toStd(trimmed);
    // Both lists have the same type and the parameters come files first, so a swap here would
    // compile unnoticed.
    body["shared_visits"] = idArray(sharedVisitIds);
    body["shared_attachments"] = idArray(sharedFileIds);
    return body;
}

// Each request holds the data source it is sent through, so the repository
// may go before the answer comes.

QCoro::Task<Result<Referral>> ReferralRepositoryImpl::createReferral(qint64 contactId, ContactSource contactSource,
                                                                     QString letter, qint64 patientId,
                                                                     QList<qint64> sharedFileIds,
                                                                     QList<qint64> sharedVisitIds,
                                                                     ReferralUrgency urgency,
                                                                     QString idempotencyKey)
{
    // Read before the first await, so a clinic switch while the request runs does not redirect it.
    const auto clinic = preferences_->getClinicId();
    Json body = createBody(contactId, contactSource, letter, patientId, sharedFileIds, sharedVisitIds, urgency);
    auto request = [remote = remote_, body = std::move(body), key = std::move(idempotencyKey)](qint64 id) {
        return mapped(remote->create(id, body, key));
    };
    co_return co_await guardClinicRequest<Referral>(clinic, std::move(request));
}

QCoro::Task<Result<Referral>> ReferralRepositoryImpl::getReferral(qint64 referralId)
{
    const auto clinic = preferences_->getClinicId();
    // The mapping belongs to the guarded request, so a mapping error arises inside the guard and
    // not in this method.
    auto request = [remote = remote_, referralId](qint64 id) { return mapped(remote->get(id, referralId)); };
    co_return co_await guardClinicRequest<Referral>(clinic, std::move(request));
}

QCoro::Task<Result<void>> ReferralRepositoryImpl::revokeReferral(qint64 referralId)
{
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_, referralId](qint64 id) { return remote->revoke(id, referralId); };
    auto revoked = co_await guardClinicRequest<ReferralRevoked>(clinic, std::move(request));
    // The answer to a cancel holds nothing the caller gets; just the failure is passed on.
    if (!revoked)
        co_return fail(revoked.error());
    co_return Result<void>{};
}

QCoro::Task<Result<QString>> ReferralRepositoryImpl::generateLetterDraft(qint64 patientId, QString reason,
                                                                         qint64 visitId)
{
    const auto clinic = preferences_->getClinicId();
    // The reason is trimmed and its digits converted once, as the lambda is built. Unlike a blank
    // letter in createBody, a blank reason is still passed on.
    auto request = [remote = remote_, patientId, reason = latinizeDigits(reason.trimmed()), visitId](qint64 id) {
        return remote->generateLetterDraft(id, patientId, reason, visitId);
    };
    co_return co_await guardClinicRequest<QString>(clinic, std::move(request));
}

QCoro::Task<Result<QString>> ReferralRepositoryImpl::getAttachmentDownloadUrl(qint64 fileId, qint64 referralId)
{
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_, fileId, referralId](qint64 id) {
        // Here the clinic id is the second argument, not the first as in the other calls; all
        // three are qint64, so the compiler would not catch a mix-up.
        return remote->getAttachmentDownloadUrl(fileId, id, referralId);
    };
    co_return co_await guardClinicRequest<QString>(clinic, std::move(request));
}

} // namespace orv
