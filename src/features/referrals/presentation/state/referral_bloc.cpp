/*
 * Runs the state behind a patient's referral tab: it loads referrals and contacts, creates both,
 * drafts letters and stores the delivery choice. Events arrive at handlers that emit a changed
 * copy of the current state; after each wait they check isDone and then read the state again, so
 * changes made meanwhile survive. User actions are bracketed by action::begin and action::finish,
 * while refresh and revoke go through listed_. New referrals are recorded in sent_, which later
 * list loads consult. The resolve methods at the end stand apart from this: they return links
 * straight to the caller and emit nothing.
 */
#include "features/referrals/presentation/state/referral_bloc.h"

#include "features/contacts/domain/usecases/contact_use_cases.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/referrals/domain/usecases/referral_use_cases.h"

#include "core/bloc/action_steps.h"
#include "core/json/json_view.h"
#include "core/services/clinic_preferences_service.h"
#include "core/util/api_endpoints.h"

#include <algorithm>

namespace orv {

namespace {

Json idsJson(const QList<qint64>& ids)
{
    // Starts as an array so that an empty list becomes [] and not null.
    Json out = Json::array();
    for (const qint64 id : ids)
        out.push_back(id);
    return out;
}

// What a send asks for: the same text is the same user action.
QString sendRequestText(const Contact& contact, const ReferralCreateRequested& e)
{
    // A fixed field order makes equal requests give equal text. The order inside the id lists
    // counts as well: visits 3,5 and 5,3 produce different texts.
    const Json request = Json::array({contact.id, toStd(contactSourceName(contact.source)), e.patientId, int(e.urgency),
                                      toStd(e.letter), idsJson(e.sharedVisitIds), idsJson(e.sharedAttachmentIds)});
    return toQString(request.dump());
}

// Changes only status and error, so the referrals already loaded stay in the state during a
// reload.
ReferralTabState listLoading(ReferralTabState s)
{
    s.listStatus = ReferralLoadStatus::loading;
    s.listError.reset();
    return s;
}

} // namespace

ReferralBloc::ReferralBloc(std::shared_ptr<GetPatientProfileUseCase> getPatientProfile,
                           std::shared_ptr<GetContactsUseCase> getContacts,
                           std::shared_ptr<CreateContactUseCase> createContact,
                           std::shared_ptr<CreateReferralUseCase> createReferral, ListedDoctorReferrals listed,
                           std::shared_ptr<ClinicPreferencesService> preferences,
                           std::shared_ptr<GetVisitAttachmentUrlUseCase> getVisitAttachmentUrl,
                           std::shared_ptr<GenerateReferralLetterDraftUseCase> generateLetterDraft,
                           std::shared_ptr<AnalyticsService> analytics, RandomSource& random, QObject* parent)
    : Bloc(ReferralTabState{}, parent),
      getPatientProfile_(std::move(getPatientProfile)),
      getContacts_(std::move(getContacts)),
      createContact_(std::move(createContact)),
      createReferral_(std::move(createReferral)),
      listed_(std::move(listed)),
      preferences_(std::move(preferences)),
      getVisitAttachmentUrl_(std::move(getVisitAttachmentUrl)),
      generateLetterDraft_(std::move(generateLetterDraft)),
      sendLog_(std::move(analytics), QStringLiteral("referral_created"), random)
{
    on<ReferralStarted>([this](const ReferralStarted& e, Emitter em) { return onStarted(e, em); });
    on<ReferralListRefreshed>([this](const ReferralListRefreshed& e, Emitter em) { return onListRefreshed(e, em); });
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
    on<ReferralRefreshed>([this](const ReferralRefreshed& e, Emitter em) {
        // listed_ does the work for refresh and revoke; this bloc supplies the operation, the id
        // and, for revoke, the edit that marks an entry as revoked.
        return listed_.refresh(em, ReferralOp::refresh, e.referralId);
    });
    on<ReferralRevokeRequested>([this](const ReferralRevokeRequested& e, Emitter em) {
        return listed_.revoke(em, ReferralOp::revoke, e.referralId,
                              [](Referral& entry) { entry.state = ReferralState::revoked; });
    });
    on<ReferralLetterDraftRequested>(
        [this](const ReferralLetterDraftRequested& e, Emitter em) { return onLetterDraftRequested(e, em); });
    onSync<ReferralActionStatusReset>(
        [this](const ReferralActionStatusReset&, Emitter em) { onActionStatusReset(em); });
}

ReferralBloc::~ReferralBloc() = default;

QCoro::Task<> ReferralBloc::loadList(qint64 patientId, Emitter emit)
{
    // Read before the wait and handed to keepIn with the loaded list; read any later, it would no
    // longer describe the moment the request left.
    const quint64 sendsBefore = sent_.mark();
    // The local shared_ptr keeps the use case alive through the wait even if the bloc goes away.
    // The other handlers do the same.
    auto useCase = getPatientProfile_;
    auto profile = co_await useCase->call(patientId);
    // Has to precede sent_ below, which is a member and may not be touched once the bloc is done.
    if (emit.isDone())
        co_return;
    Result<QList<Referral>> referrals = profile ? Result<QList<Referral>>(profile->referrals) : fail(profile.error());
    if (referrals)
        sent_.keepIn(*referrals, sendsBefore);
    ReferralTabState next = emit.state();
    settleLoad(next, std::move(referrals), &ReferralTabState::listStatus, &ReferralTabState::referrals,
               &ReferralTabState::listError);
    emit(std::move(next));
}

QCoro::Task<> ReferralBloc::onStarted(ReferralStarted event, Emitter emit)
{
    // One emission puts both lists into loading and applies the stored delivery choice, before any
    // request starts.
    ReferralTabState loading = listLoading(emit.state());
    loading.contactsStatus = ReferralLoadStatus::loading;
    loading.delivery = ReferralDeliveryStorage::fromStorage(preferences_->getReferralDelivery());
    emit(std::move(loading));
    // The contacts are requested after the referrals have settled, and also when those failed;
    // only isDone stops the sequence.
    co_await loadList(event.patientId, emit);
    if (emit.isDone())
        co_return;
    auto useCase = getContacts_;
    auto contacts = co_await useCase->call();
    if (emit.isDone())
        co_return;
    ReferralTabState next = emit.state();
    settleLoad(next, std::move(contacts), &ReferralTabState::contactsStatus, &ReferralTabState::contacts);
    emit(std::move(next));
}

QCoro::Task<> ReferralBloc::onListRefreshed(ReferralListRefreshed event, Emitter emit)
{
    emit(listLoading(emit.state()));
    co_await loadList(event.patientId, emit);
}

QCoro::Task<> ReferralBloc::onDeliveryChanged(ReferralDeliveryChanged event, Emitter emit)
{
    ReferralTabState next = emit.state();
    next.delivery = event.delivery;
    // The choice is shown first and saved second, and the result of saving is dropped, so the
    // state follows the user either way.
    emit(std::move(next));
    (void)preferences_->saveReferralDelivery(ReferralDeliveryStorage::toStorage(event.delivery));
    // Nothing is awaited here; co_return is what makes this a coroutine, as the Task return type
    // requires.
    co_return;
}

QCoro::Task<> ReferralBloc::onContactCreated(ReferralContactCreated event, Emitter emit)
{
    if (!action::begin(emit, ReferralOp::createContact))
        co_return;
    auto useCase = createContact_;
    auto created = co_await useCase->call(event.name, event.phone, event.specialty, QString());
    if (emit.isDone())
        co_return;
    if (!created) {
        action::finish(emit, ReferralOp::createContact, created.error());
        co_return;
    }
    // The new contact is put first and selected at once. Setting success makes the list usable
    // even if loading the contacts had failed before.
    action::finish(emit, ReferralOp::createContact, std::nullopt, [&created](ReferralTabState& s) {
        s.contacts.prepend(*created);
        s.contactsStatus = ReferralLoadStatus::success;
        s.selectedContact = *created;
    });
}

QCoro::Task<> ReferralBloc::onCreateRequested(ReferralCreateRequested event, Emitter emit)
{
    if (!emit.state().selectedContact)
        co_return;
    // Copied before the wait, because the user may pick or clear a contact while the send is
    // running.
    const Contact contact = *emit.state().selectedContact;
    if (!action::begin(emit, ReferralOp::create))
        co_return;
    const QString request = sendRequestText(contact, event);
    // The same text goes to keyFor here and to settle below, so it is built once, from the copied
    // contact.
    const QString key = sendLog_.keyFor(request);
    auto useCase = createReferral_;
    // Attachments come before visits here, the reverse of the order in sendRequestText. Both are
    // lists of qint64, so a swap would compile unnoticed.
    auto created = co_await useCase->call(contact.id, contact.source, event.letter, event.patientId,
                                          event.sharedAttachmentIds, event.sharedVisitIds, event.urgency, key);
    if (emit.isDone())
        co_return;
    // Runs before the branch, so the log learns of failed sends as well as successful ones.
    sendLog_.settle(request, created);
    if (!created) {
        action::finish(emit, ReferralOp::create, created.error());
        co_return;
    }
    sent_.made(*created);
    action::finish(emit, ReferralOp::create, std::nullopt, [&created](ReferralTabState& s) {
        // A retry answered with the first send may find it listed already.
        s.referrals.removeIf([id = created->id](const Referral& r) { return r.id == id; });
        // With ids 9,7 listed and an answer for 7, the removal leaves 9 and this gives 7,9 rather
        // than 7 twice.
        s.referrals.prepend(*created);
        // With the selection gone, another create event stops at the first check until a contact
        // is chosen again.
        s.selectedContact.reset();
        s.lastCreated = *created;
        s.listStatus = ReferralLoadStatus::success;
    });
    sendLog_.made(event.patientId);
}

QCoro::Task<> ReferralBloc::onLetterDraftRequested(ReferralLetterDraftRequested event, Emitter emit)
{
    // The old draft is cleared as the action begins, so a failed request cannot leave it looking
    // like the new one.
    if (!action::begin(emit, ReferralOp::generateLetter, [](ReferralTabState& s) { s.lastDraftLetter.reset(); }))
        co_return;
    auto useCase = generateLetterDraft_;
    auto letter = co_await useCase->call(event.patientId, event.reason, event.visitId);
    if (emit.isDone())
        co_return;
    // One call ends both outcomes: failureOf supplies the error, if there is one, and the edit
    // writes a letter only on success.
    action::finish(emit, ReferralOp::generateLetter, action::failureOf(letter), [&letter](ReferralTabState& s) {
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
    // Cleared even while an action runs; that action writes its own result when it finishes.
    next.actionError.reset();
    next.lastCreated.reset();
    next.lastDraftLetter.reset();
    emit(std::move(next));
}

QCoro::Task<std::optional<QString>> ReferralBloc::resolveShareUrl(qint64 referralId)
{
    auto useCase = listed_.reader();
    auto referral = co_await useCase->call(referralId);
    // A failed read and a referral without a token look the same to the caller: no link.
    if (!referral || !referral->token)
        co_return std::nullopt;
    co_return ApiEndpoints::referralViewer(*referral->token);
}

QCoro::Task<std::optional<QString>> ReferralBloc::resolveAttachmentUrl(qint64 referralId, qint64 fileId) const
{
    // Passes on the task from listed_ as it is, without a coroutine of its own.
    return listed_.fileLink(referralId, fileId);
}

QCoro::Task<std::optional<QString>> ReferralBloc::resolveVisitAttachmentUrl(qint64 fileId, qint64 patientId,
                                                                           qint64 visitId)
{
    auto useCase = getVisitAttachmentUrl_;
    // The use case takes patient, visit, file, while this method takes file, patient, visit. All
    // three are qint64, so the compiler would not notice a mix-up.
    auto url = co_await useCase->call(patientId, visitId, fileId);
    if (!url)
        co_return std::nullopt;
    co_return *url;
}

} // namespace orv
