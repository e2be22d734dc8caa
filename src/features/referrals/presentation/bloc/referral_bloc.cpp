/*
 * Runs the referral tab: handlers take events, call use cases and emit changed copies of one
 * ReferralTabState. Actions (new contact, send, refresh, revoke, letter draft) go through begin,
 * their awaited calls and finish, and begin lets one of them run at a time. Loads of the list and
 * contacts have their own status fields, so they can overlap an action. After an await a handler
 * stops if its emitter is done, and otherwise reads the state afresh, since others may have
 * emitted meanwhile. The resolve methods answer their caller directly and leave the state alone.
 */
#include "features/referrals/presentation/bloc/referral_bloc.h"

#include "features/contacts/domain/usecases/contact_use_cases.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/referrals/domain/usecases/referral_use_cases.h"

#include "core/analytics/analytics_properties.h"
#include "core/analytics/analytics_service.h"
#include "core/json/json_view.h"
#include "core/services/clinic_preferences_service.h"
#include "core/util/api_endpoints.h"

#include <algorithm>

namespace orv {

namespace {

// Every entry of the referral's id takes the fresh record in its place; a
// referral no longer listed is not added.
void replaceInList(QList<Referral>& list, const Referral& fresh)
{
    for (Referral& entry : list) {
        if (entry.id == fresh.id)
            entry = fresh;
    }
}

Json idsJson(const QList<qint64>& ids)
{
    Json out = Json::array();
    for (const qint64 id : ids)
        out.push_back(id);
    return out;
}

// What a send asks for: the same text is the same user action.
QString sendRequestText(const Contact& contact, const ReferralCreateRequested& e)
{
    // Positions are fixed and the two id lists stay nested, so visits [3] with files [] and visits
    // [] with files [3] give different texts. Id order counts too: [1,2] and [2,1] are two
    // requests. The letter is taken as typed, before the data layer trims it.
    const Json request = Json::array({contact.id, toStd(contactSourceName(contact.source)), e.patientId, int(e.urgency),
                                      toStd(e.letter), idsJson(e.sharedVisitIds), idsJson(e.sharedAttachmentIds)});
    return toQString(request.dump());
}

} // namespace

ReferralBloc::ReferralBloc(std::shared_ptr<GetPatientProfileUseCase> getPatientProfile,
                           std::shared_ptr<GetContactsUseCase> getContacts,
                           std::shared_ptr<CreateContactUseCase> createContact,
                           std::shared_ptr<CreateReferralUseCase> createReferral,
                           std::shared_ptr<GetReferralUseCase> getReferral,
                           std::shared_ptr<RevokeReferralUseCase> revokeReferral,
                           std::shared_ptr<ClinicPreferencesService> preferences,
                           std::shared_ptr<GetVisitAttachmentUrlUseCase> getVisitAttachmentUrl,
                           std::shared_ptr<GetReferralAttachmentUrlUseCase> getReferralAttachmentUrl,
                           std::shared_ptr<GenerateReferralLetterDraftUseCase> generateLetterDraft,
                           std::shared_ptr<AnalyticsService> analytics, RandomSource& random, QObject* parent)
    : Bloc(ReferralTabState{}, parent),
      getPatientProfile_(std::move(getPatientProfile)),
      getContacts_(std::move(getContacts)),
      createContact_(std::move(createContact)),
      createReferral_(std::move(createReferral)),
      getReferral_(std::move(getReferral)),
      revokeReferral_(std::move(revokeReferral)),
      preferences_(std::move(preferences)),
      getVisitAttachmentUrl_(std::move(getVisitAttachmentUrl)),
      getReferralAttachmentUrl_(std::move(getReferralAttachmentUrl)),
      generateLetterDraft_(std::move(generateLetterDraft)),
      analytics_(std::move(analytics)),
      sendKeys_(random)
{
    on<ReferralStarted>([this](const ReferralStarted& e, Emitter em) { return onStarted(e, em); });
    on<ReferralListRefreshed>([this](const ReferralListRefreshed& e, Emitter em) { return onListRefreshed(e, em); });
    // Selecting and clearing a contact do not pass through begin, so they also work while an
    // action runs.
    onSync<ReferralContactSelected>([](const ReferralContactSelected& e, Emitter em) {
        ReferralTabState next = em.state();
        next.selectedContact = e.contact;
        em(std::move(next));
    });
    onSync<ReferralContactSelectionCleared>([](const ReferralContactSelectionCleared&, Emitter em) {
        ReferralTabState next = em.state();
        next.selectedContact.reset();
        em(std::move(next));
    });
    on<ReferralContactCreated>([this](const ReferralContactCreated& e, Emitter em) { return onContactCreated(e, em); });
    on<ReferralDeliveryChanged>(
        [this](const ReferralDeliveryChanged& e, Emitter em) { return onDeliveryChanged(e, em); });
    on<ReferralCreateRequested>(
        [this](const ReferralCreateRequested& e, Emitter em) { return onCreateRequested(e, em); });
    on<ReferralRefreshed>([this](const ReferralRefreshed& e, Emitter em) { return onRefreshed(e, em); });
    on<ReferralRevokeRequested>(
        [this](const ReferralRevokeRequested& e, Emitter em) { return onRevokeRequested(e, em); });
    on<ReferralLetterDraftRequested>(
        [this](const ReferralLetterDraftRequested& e, Emitter em) { return onLetterDraftRequested(e, em); });
    onSync<ReferralActionStatusReset>(
        [this](const ReferralActionStatusReset&, Emitter em) { onActionStatusReset(em); });
}

ReferralBloc::~ReferralBloc() = default;

// Claims the single action slot; false means another action holds it and the caller must return
// without calling finish. No await lies between the check and the emit, so two handlers cannot
// both pass. A caller that gets true must reach finish, or later actions stay blocked.
bool ReferralBloc::begin(Emitter& emit, ReferralOp op, std::optional<qint64> busyReferralId)
{
    if (emit.state().actionStatus == ReferralActionStatus::inProgress)
        return false;
    ReferralTabState next = emit.state();
    next.actionStatus = ReferralActionStatus::inProgress;
    next.lastOp = op;
    next.actionError.reset();
    // Set just for actions on one listed referral; their finish callbacks clear it again.
    if (busyReferralId)
        next.busyReferralId = busyReferralId;
    // The previous draft goes before the new request starts, so an old letter is not taken for the
    // new answer.
    if (op == ReferralOp::generateLetter)
        next.lastDraftLetter.reset();
    emit(std::move(next));
    return true;
}

// Ends what begin started. No error means success; the optional change edits the same state copy,
// so the result and the status arrive in one emit. It runs before finish returns, which is why
// callers may capture their locals by reference.
void ReferralBloc::finish(Emitter& emit, ReferralOp op, std::optional<Failure> error,
                          const std::function<void(ReferralTabState&)>& change)
{
    ReferralTabState next = emit.state();
    // Tested before error is moved from below.
    next.actionStatus = error ? ReferralActionStatus::error : ReferralActionStatus::success;
    next.lastOp = op;
    next.actionError = std::move(error);
    if (change)
        change(next);
    emit(std::move(next));
}

QCoro::Task<> ReferralBloc::loadList(qint64 patientId, Emitter emit)
{
    // Marks which sends the coming answer may not know of. With sends_ at 2 here, a send that
    // completes during the await gets number 2 and passes seq >= 2, while numbers 0 and 1 are left
    // to the server's list.
    const quint64 sendsBefore = sends_;
    // A local copy of the pointer keeps the use case alive across the await; the other methods do
    // the same.
    auto useCase = getPatientProfile_;
    auto profile = co_await useCase->call(patientId);
    if (emit.isDone())
        co_return;
    ReferralTabState next = emit.state();
    if (profile) {
        QList<Referral> referrals = profile->referrals;
        // Sends after this file was asked for stay first when it lacks them.
        for (const auto& [seq, referral] : sent_) {
            // Looked up again for each send, against the list as already extended, so a referral
            // recorded twice in sent_ is added once. sent_ runs oldest to newest and each one is
            // prepended, which leaves the newest first.
            const bool listed = std::any_of(referrals.cbegin(), referrals.cend(),
                                            [&](const Referral& r) { return r.id == referral.id; });
            if (seq >= sendsBefore && !listed)
                referrals.prepend(referral);
        }
        next.listStatus = ReferralLoadStatus::success;
        next.referrals = std::move(referrals);
        next.listError.reset();
    } else {
        // The referrals already in the state stay; just the status and error change.
        next.listStatus = ReferralLoadStatus::failure;
        next.listError = profile.error();
    }
    emit(std::move(next));
}

QCoro::Task<> ReferralBloc::onStarted(ReferralStarted event, Emitter emit)
{
    {
        // Both loads are marked as running and the saved delivery choice is applied in one emit,
        // before anything is awaited.
        ReferralTabState next = emit.state();
        next.listStatus = ReferralLoadStatus::loading;
        next.listError.reset();
        next.contactsStatus = ReferralLoadStatus::loading;
        next.delivery = ReferralDeliveryStorage::fromStorage(preferences_->getReferralDelivery());
        emit(std::move(next));
    }
    co_await loadList(event.patientId, emit);
    if (emit.isDone())
        co_return;
    auto useCase = getContacts_;
    auto contacts = co_await useCase->call();
    if (emit.isDone())
        co_return;
    // Contacts are asked for after the list load has ended, even if that failed. A failed contacts
    // load is reported by its status alone, with no error kept.
    ReferralTabState next = emit.state();
    if (contacts) {
        next.contactsStatus = ReferralLoadStatus::success;
        next.contacts = std::move(*contacts);
    } else {
        next.contactsStatus = ReferralLoadStatus::failure;
    }
    emit(std::move(next));
}

QCoro::Task<> ReferralBloc::onListRefreshed(ReferralListRefreshed event, Emitter emit)
{
    ReferralTabState next = emit.state();
    next.listStatus = ReferralLoadStatus::loading;
    next.listError.reset();
    emit(std::move(next));
    co_await loadList(event.patientId, emit);
}

QCoro::Task<> ReferralBloc::onDeliveryChanged(ReferralDeliveryChanged event, Emitter emit)
{
    // The choice is shown first and saved afterwards; the outcome of the save is not looked at, so
    // the tab keeps the new choice either way.
    ReferralTabState next = emit.state();
    next.delivery = event.delivery;
    emit(std::move(next));
    (void)preferences_->saveReferralDelivery(ReferralDeliveryStorage::toStorage(event.delivery));
    // Makes this function a coroutine; without it there would be no Task to return.
    co_return;
}

QCoro::Task<> ReferralBloc::onContactCreated(ReferralContactCreated event, Emitter emit)
{
    if (!begin(emit, ReferralOp::createContact))
        co_return;
    auto useCase = createContact_;
    auto created = co_await useCase->call(event.name, event.phone, event.specialty, QString());
    if (emit.isDone())
        co_return;
    if (!created) {
        finish(emit, ReferralOp::createContact, created.error());
        co_return;
    }
    // The new contact is put first and selected at once. The contacts status turns to success even
    // if their load had failed, since there is now an entry to show.
    finish(emit, ReferralOp::createContact, std::nullopt, [&created](ReferralTabState& s) {
        s.contacts.prepend(*created);
        s.contactsStatus = ReferralLoadStatus::success;
        s.selectedContact = *created;
    });
}

QCoro::Task<> ReferralBloc::onCreateRequested(ReferralCreateRequested event, Emitter emit)
{
    // Checked before begin, so a request without a contact leaves the action status untouched.
    if (!emit.state().selectedContact)
        co_return;
    // Copied, because the selection may change while the request is under way.
    const Contact contact = *emit.state().selectedContact;
    if (!begin(emit, ReferralOp::create))
        co_return;
    const QString request = sendRequestText(contact, event);
    // The key belongs to the request text, so a retry with the same content asks under the same
    // text, while a changed letter or file list asks under another.
    const QString key = sendKeys_.keyFor(request);
    auto useCase = createReferral_;
    auto created = co_await useCase->call(contact.id, contact.source, event.letter, event.patientId,
                                          event.sharedAttachmentIds, event.sharedVisitIds, event.urgency, key);
    if (emit.isDone())
        co_return;
    // Settled under the same text as keyFor, with the failure or with none, before the outcome is
    // shown.
    sendKeys_.settle(request, created ? std::nullopt : std::optional(created.error()));
    if (!created) {
        finish(emit, ReferralOp::create, created.error());
        co_return;
    }
    // The post-increment numbers sends from 0 and leaves sends_ one past the last number, which is
    // what loadList compares with.
    sent_.append({sends_++, *created});
    finish(emit, ReferralOp::create, std::nullopt, [&created](ReferralTabState& s) {
        // A retry answered with the first send may find it listed already.
        s.referrals.removeIf([id = created->id](const Referral& r) { return r.id == id; });
        s.referrals.prepend(*created);
        s.selectedContact.reset();
        s.lastCreated = *created;
        // The list holds at least this referral now, so an earlier load failure no longer decides
        // what the status says.
        s.listStatus = ReferralLoadStatus::success;
    });
    // Not awaited: analytics never holds up the tab.
    analytics_->capture(QStringLiteral("referral_created"),
                        AnalyticsProperties::patient(event.patientId));
}

QCoro::Task<> ReferralBloc::onRefreshed(ReferralRefreshed event, Emitter emit)
{
    if (!begin(emit, ReferralOp::refresh, event.referralId))
        co_return;
    auto useCase = getReferral_;
    auto fresh = co_await useCase->call(event.referralId);
    if (emit.isDone())
        co_return;
    // The change runs for failures too: the entry is replaced just on success, but the busy mark
    // is cleared in both cases.
    finish(emit, ReferralOp::refresh, fresh ? std::nullopt : std::optional(fresh.error()),
           [&fresh](ReferralTabState& s) {
               if (fresh)
                   replaceInList(s.referrals, *fresh);
               s.busyReferralId.reset();
           });
}

QCoro::Task<> ReferralBloc::onRevokeRequested(ReferralRevokeRequested event, Emitter emit)
{
    if (!begin(emit, ReferralOp::revoke, event.referralId))
        co_return;
    const qint64 id = event.referralId;
    auto revoke = revokeReferral_;
    auto revoked = co_await revoke->call(id);
    if (emit.isDone())
        co_return;
    if (!revoked) {
        finish(emit, ReferralOp::revoke, revoked.error(), [](ReferralTabState& s) { s.busyReferralId.reset(); });
        co_return;
    }
    // The cancel answer carries no referral, so the entry is read again. The action stays in
    // progress through both requests.
    auto read = getReferral_;
    auto fresh = co_await read->call(id);
    if (emit.isDone())
        co_return;
    // The service has cancelled it: a failed read afterwards does not make
    // the cancel a failure; the entry is shown cancelled until a refresh.
    finish(emit, ReferralOp::revoke, std::nullopt, [&fresh, id](ReferralTabState& s) {
        if (fresh) {
            replaceInList(s.referrals, *fresh);
        } else {
            for (Referral& entry : s.referrals) {
                if (entry.id == id)
                    entry.state = ReferralState::revoked;
            }
        }
        s.busyReferralId.reset();
    });
}

QCoro::Task<> ReferralBloc::onLetterDraftRequested(ReferralLetterDraftRequested event, Emitter emit)
{
    if (!begin(emit, ReferralOp::generateLetter))
        co_return;
    auto useCase = generateLetterDraft_;
    auto letter = co_await useCase->call(event.patientId, event.reason, event.visitId);
    if (emit.isDone())
        co_return;
    finish(emit, ReferralOp::generateLetter, letter ? std::nullopt : std::optional(letter.error()),
           [&letter](ReferralTabState& s) {
               if (letter)
                   s.lastDraftLetter = *letter;
           });
}

void ReferralBloc::onActionStatusReset(Emitter emit)
{
    ReferralTabState next = emit.state();
    // A running action keeps its status and operation until it ends, so its
    // controls stay blocked (the letter dialog resets as it opens).
    if (next.actionStatus != ReferralActionStatus::inProgress) {
        next.actionStatus = ReferralActionStatus::idle;
        next.lastOp.reset();
    }
    // Cleared even while an action runs; a send or draft that succeeds later sets its own field
    // again in finish.
    next.actionError.reset();
    next.lastCreated.reset();
    next.lastDraftLetter.reset();
    emit(std::move(next));
}

QCoro::Task<std::optional<QString>> ReferralBloc::resolveShareUrl(qint64 referralId)
{
    // Reads the referral anew for its token. A failed read and a missing token both give nullopt,
    // so the caller cannot tell them apart.
    auto useCase = getReferral_;
    auto referral = co_await useCase->call(referralId);
    if (!referral || !referral->token)
        co_return std::nullopt;
    co_return ApiEndpoints::referralViewer(*referral->token);
}

QCoro::Task<std::optional<QString>> ReferralBloc::resolveAttachmentUrl(qint64 referralId, qint64 fileId)
{
    auto useCase = getReferralAttachmentUrl_;
    // The use case takes the file id first, the reverse of this method's order.
    auto url = co_await useCase->call(fileId, referralId);
    if (!url)
        co_return std::nullopt;
    co_return *url;
}

QCoro::Task<std::optional<QString>> ReferralBloc::resolveVisitAttachmentUrl(qint64 fileId, qint64 patientId,
                                                                           qint64 visitId)
{
    auto useCase = getVisitAttachmentUrl_;
    // The file id moves from first place to last here; all three are qint64, so check the order
    // when changing either signature.
    auto url = co_await useCase->call(patientId, visitId, fileId);
    if (!url)
        co_return std::nullopt;
    co_return *url;
}

} // namespace orv
