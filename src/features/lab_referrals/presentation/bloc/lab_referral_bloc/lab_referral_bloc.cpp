/*
 * Holds the lab tab's state and turns its events into use case calls and new states. A handler
 * copies the current state, changes it and emits it; after a wait it first checks that the emitter
 * is not done and then copies the state afresh, because other handlers may have emitted meanwhile.
 * Loads report through their own list, labs and menu statuses, while user actions share one action
 * status, opened by begin() and closed by success or failAction(). busy() keeps most of these
 * actions from overlapping.
 */
#include "features/lab_referrals/presentation/bloc/lab_referral_bloc/lab_referral_bloc.h"

#include "features/lab_referrals/domain/usecases/lab_referral_use_cases.h"

#include "core/analytics/analytics_properties.h"
#include "core/analytics/analytics_service.h"
#include "core/json/json_view.h"

#include <algorithm>

namespace orv {

namespace {

using Status = LabReferralActionStatus;

// A line without a test id matches nothing, since an empty optional is unequal to any number.
bool hasLineFor(const QList<LabReferralLineItem>& lines, qint64 testId)
{
    return std::any_of(lines.cbegin(), lines.cend(), [&](const auto& line) { return line.labTestId == testId; });
}

// Absent text becomes null and empty text "", so the two stay different in the request text.
Json optionalJson(const std::optional<QString>& text) { return text ? Json(toStd(*text)) : Json(); }

// What a send asks for: the same text is the same user action.
QString sendRequestText(const LabReferralCreateRequested& e, const QList<LabReferralLineItem>& lines)
{
    // Lines go in by position, so the same tests in another order give another text. Lab 3,
    // patient 7, no visit, normal urgency (1), empty notes and one line for test 12 "CBC" give
    // [3,7,null,1,"",[[12,"CBC",null,null]]].
    Json tests = Json::array();
    for (const LabReferralLineItem& line : lines)
        tests.push_back(Json::array({line.labTestId ? Json(*line.labTestId) : Json(), toStd(line.testName),
                                     optionalJson(line.testNameOverride), optionalJson(line.notes)}));
    const Json request = Json::array({e.labId, e.patientId, e.visitId ? Json(*e.visitId) : Json(), int(e.urgency),
                                      toStd(e.notes), std::move(tests)});
    return toQString(request.dump());
}

// Every element with the referral's id replaced; order and length kept.
QList<LabReferral> replaced(QList<LabReferral> referrals, const LabReferral& fresh)
{
    // An id that is not in the list leaves it as it was; `fresh` is not added.
    for (LabReferral& r : referrals) {
        if (r.id == fresh.id)
            r = fresh;
    }
    return referrals;
}

} // namespace

LabReferralBloc::LabReferralBloc(std::shared_ptr<GetPatientLabReferralsUseCase> getReferrals,
                                 std::shared_ptr<GetLabsUseCase> getLabs,
                                 std::shared_ptr<GetLabTestsUseCase> getLabTests,
                                 std::shared_ptr<CreateLabReferralUseCase> createReferral,
                                 std::shared_ptr<GetLabReferralUseCase> getReferral,
                                 std::shared_ptr<RevokeLabReferralUseCase> revokeReferral,
                                 std::shared_ptr<CreateLabUseCase> createLab,
                                 std::shared_ptr<CreateLabTestUseCase> createTest,
                                 std::shared_ptr<AttachLabTestUseCase> attachTest,
                                 std::shared_ptr<DetachLabTestUseCase> detachTest,
                                 std::shared_ptr<GetLabAttachmentUrlUseCase> attachmentUrl,
                                 std::shared_ptr<AnalyticsService> analytics, RandomSource& random,
                                 QObject* parent)
    : Bloc(LabReferralState{}, parent), getReferrals_(std::move(getReferrals)), getLabs_(std::move(getLabs)),
      getLabTests_(std::move(getLabTests)), createReferral_(std::move(createReferral)),
      getReferral_(std::move(getReferral)), revokeReferral_(std::move(revokeReferral)),
      createLab_(std::move(createLab)), createTest_(std::move(createTest)), attachTest_(std::move(attachTest)),
      detachTest_(std::move(detachTest)), attachmentUrl_(std::move(attachmentUrl)), analytics_(std::move(analytics)),
      sendKeys_(random)
{
    // Handlers that wait may overlap, so a slow load does not hold up a selection or an action.
    // The price is that each must re-check the state after its waits. The two onSync handlers
    // never wait and finish in one go.
    constexpr auto concurrent = EventHandling::Concurrent;
    on<LabReferralStarted>([this](const LabReferralStarted& e, Emitter em) { return onStarted(e, em); }, concurrent);
    on<LabReferralListRefreshed>(
        [this](const LabReferralListRefreshed& e, Emitter em) { return onListRefreshed(e, em); }, concurrent);
    on<LabSelected>([this](const LabSelected& e, Emitter em) { return onLabSelected(e, em); }, concurrent);
    on<LabCreateRequested>([this](const LabCreateRequested& e, Emitter em) { return onLabCreateRequested(e, em); },
                           concurrent);
    onSync<LabDraftTestToggled>([this](const LabDraftTestToggled& e, Emitter em) { onDraftTestToggled(e, em); });
    on<LabCatalogueTestPicked>(
        [this](const LabCatalogueTestPicked& e, Emitter em) { return onCatalogueTestPicked(e, em); }, concurrent);
    on<LabNewTestCreated>([this](const LabNewTestCreated& e, Emitter em) { return onNewTestCreated(e, em); },
                          concurrent);
    on<LabMenuTestDeleted>([this](const LabMenuTestDeleted& e, Emitter em) { return onMenuTestDeleted(e, em); },
                           concurrent);
    on<LabReferralCreateRequested>(
        [this](const LabReferralCreateRequested& e, Emitter em) { return onCreateRequested(e, em); }, concurrent);
    on<LabReferralRefreshed>([this](const LabReferralRefreshed& e, Emitter em) { return onRefreshed(e, em); },
                             concurrent);
    on<LabReferralRevokeRequested>(
        [this](const LabReferralRevokeRequested& e, Emitter em) { return onRevokeRequested(e, em); }, concurrent);
    onSync<LabReferralActionStatusReset>(
        [this](const LabReferralActionStatusReset&, Emitter em) { onActionStatusReset(em); });
}

LabReferralBloc::~LabReferralBloc() = default;

// Marks an action as running and drops the previous error. Callers must reach it without a wait
// after their busy() check, or two actions could both pass that check.
void LabReferralBloc::begin(LabReferralOp op, const Emitter& emit, std::optional<qint64> busyReferral)
{
    LabReferralState s = emit.state();
    s.actionStatus = Status::inProgress;
    s.lastOp = op;
    s.actionError.reset();
    // Only refresh and revoke name a referral; for the other actions the busy id stays as it is.
    if (busyReferral)
        s.busyReferralId = busyReferral;
    emit(std::move(s));
}

// Records the failure and leaves lists, selection and draft alone, so the user can try again with
// the same input.
void LabReferralBloc::failAction(LabReferralOp op, const Failure& failure, const Emitter& emit, bool clearBusy)
{
    LabReferralState s = emit.state();
    s.actionStatus = Status::error;
    s.lastOp = op;
    s.actionError = failure;
    // Set by refresh and revoke, the actions that put an id there in begin(); otherwise the row
    // would stay busy after the failure.
    if (clearBusy)
        s.busyReferralId.reset();
    emit(std::move(s));
}

// Shared by the first load and the refresh; the caller emits the loading status beforehand.
QCoro::Task<> LabReferralBloc::loadReferrals(qint64 patientId, Emitter emit)
{
    // The local copy keeps the use case alive across the wait even if the bloc goes away. The
    // handlers below copy theirs for the same reason.
    auto useCase = getReferrals_;
    auto result = co_await useCase->call(patientId);
    if (emit.isDone())
        co_return;
    LabReferralState s = emit.state();
    if (result) {
        s.listStatus = LabLoadStatus::success;
        s.referrals = std::move(*result);
        s.listError.reset();
    } else {
        // The referrals loaded earlier stay in the state beside the error.
        s.listStatus = LabLoadStatus::failure;
        s.listError = result.error();
    }
    emit(std::move(s));
}

// With `setStatus` the load is visible and ends in success or failure. Without it the load is a
// silent refresh: a good answer replaces the tests, a failure changes nothing.
QCoro::Task<> LabReferralBloc::loadMenu(qint64 labId, bool setStatus, Emitter emit)
{
    auto useCase = getLabTests_;
    auto result = co_await useCase->call(labId);
    // Drops an answer for a lab that is no longer selected: if the user moves from lab 3 to lab 5,
    // a late menu of lab 3 must not fill lab 5's. isDone() is tested first, before the bloc is
    // touched.
    if (emit.isDone() || !isSelected(labId))
        co_return;
    if (!result && !setStatus)
        co_return;
    LabReferralState s = emit.state();
    if (result) {
        if (setStatus)
            s.menuStatus = LabLoadStatus::success;
        s.menuTests = std::move(*result);
    } else {
        // Needs no `setStatus` test, since a silent failure has already returned above.
        s.menuStatus = LabLoadStatus::failure;
    }
    emit(std::move(s));
}

// The event is taken by value because a coroutine that waits cannot rely on a reference to the
// caller's event.
QCoro::Task<> LabReferralBloc::onStarted(LabReferralStarted e, Emitter emit)
{
    LabReferralState s = emit.state();
    s.listStatus = LabLoadStatus::loading;
    s.listError.reset();
    // Both statuses show loading from the start, although the labs are requested only after the
    // referrals have answered.
    s.labsStatus = LabLoadStatus::loading;
    emit(std::move(s));
    co_await loadReferrals(e.patientId, emit);
    if (emit.isDone())
        co_return;
    // Reached after a failed referral load too; the two results are independent.
    auto useCase = getLabs_;
    auto labs = co_await useCase->call();
    if (emit.isDone())
        co_return;
    LabReferralState next = emit.state();
    if (labs) {
        next.labsStatus = LabLoadStatus::success;
        next.labs = std::move(*labs);
    } else {
        next.labsStatus = LabLoadStatus::failure;
    }
    emit(std::move(next));
}

// Reloads only the referrals. The old list stays visible while loading, as only the status and
// error change here.
QCoro::Task<> LabReferralBloc::onListRefreshed(LabReferralListRefreshed e, Emitter emit)
{
    LabReferralState s = emit.state();
    s.listStatus = LabLoadStatus::loading;
    s.listError.reset();
    emit(std::move(s));
    co_await loadReferrals(e.patientId, emit);
}

// Choosing a lab discards the previous lab's menu and draft, even when the same lab is chosen
// again.
QCoro::Task<> LabReferralBloc::onLabSelected(LabSelected e, Emitter emit)
{
    LabReferralState s = emit.state();
    s.selectedLab = e.lab;
    s.menuStatus = LabLoadStatus::loading;
    s.menuTests.clear();
    s.draftLineItems.clear();
    // Must come before loadMenu, which throws away the answer for a lab that is not the selected
    // one.
    emit(std::move(s));
    co_await loadMenu(e.lab.id, true, emit);
}

// Creates a lab and goes straight on as if the user had selected it.
QCoro::Task<> LabReferralBloc::onLabCreateRequested(LabCreateRequested e, Emitter emit)
{
    if (busy())
        co_return;
    begin(LabReferralOp::createLab, emit);
    auto useCase = createLab_;
    auto created = co_await useCase->call(e.name, e.phone);
    if (emit.isDone())
        co_return;
    if (!created) {
        failAction(LabReferralOp::createLab, created.error(), emit);
        co_return;
    }
    const Lab lab = *created;
    LabReferralState s = emit.state();
    s.labs.prepend(lab);
    // The list now has at least the new lab, so it counts as loaded even if the earlier labs
    // request failed.
    s.labsStatus = LabLoadStatus::success;
    s.selectedLab = lab;
    s.menuStatus = LabLoadStatus::loading;
    s.menuTests.clear();
    s.draftLineItems.clear();
    s.actionStatus = Status::success;
    s.lastOp = LabReferralOp::createLab;
    s.actionError.reset();
    // The action ends here, before the menu is read; a menu that fails to load shows in menuStatus
    // and does not turn the created lab into an error.
    emit(std::move(s));
    co_await loadMenu(lab.id, true, emit);
}

// Adds the test if the draft lacks it and removes it otherwise: toggling test 12 in a draft of 5
// and 12 leaves 5, and toggling again puts 12 back at the end.
void LabReferralBloc::onDraftTestToggled(const LabDraftTestToggled& e, const Emitter& emit)
{
    LabReferralState s = emit.state();
    const auto it = std::find_if(s.draftLineItems.begin(), s.draftLineItems.end(),
                                 [&](const auto& line) { return line.labTestId == e.test.id; });
    if (it != s.draftLineItems.end())
        s.draftLineItems.erase(it);
    else
        s.draftLineItems.append(LabReferralLineItem::fromCatalogue(e.test));
    emit(std::move(s));
}

// Adds a catalogue test to the draft at once and attaches it to the lab's menu afterwards. It does
// not touch the action status, so it can run beside a busy action. Without a lab, or with the test
// already in the draft, it does nothing.
QCoro::Task<> LabReferralBloc::onCatalogueTestPicked(LabCatalogueTestPicked e, Emitter emit)
{
    if (!state().selectedLab || hasLineFor(state().draftLineItems, e.test.id))
        co_return;
    // Copied before the wait, because the selection may change or be cleared while the attach is
    // running.
    const qint64 labId = state().selectedLab->id;
    LabReferralState s = emit.state();
    s.draftLineItems.append(LabReferralLineItem::fromCatalogue(e.test));
    // Has to be worked out before the emit, which moves `s` away.
    const bool onMenu = std::any_of(s.menuTests.cbegin(), s.menuTests.cend(),
                                    [&](const LabTest& t) { return t.id == e.test.id; });
    emit(std::move(s));
    if (onMenu)
        co_return;
    auto attach = attachTest_;
    auto attached = co_await attach->call(labId, e.test.id);
    // A failed attach is passed over quietly: the draft keeps its line and only the menu reload is
    // skipped.
    if (emit.isDone() || !attached || !isSelected(labId))
        co_return;
    co_await loadMenu(labId, false, emit);
}

// Two requests in sequence: create the test in the catalogue, then attach it to the selected lab.
// Only a failed creation is reported as an error.
QCoro::Task<> LabReferralBloc::onNewTestCreated(LabNewTestCreated e, Emitter emit)
{
    if (!state().selectedLab || busy())
        co_return;
    const qint64 labId = state().selectedLab->id;
    begin(LabReferralOp::addTest, emit);
    auto create = createTest_;
    auto created = co_await create->call(e.code, e.name);
    if (emit.isDone())
        co_return;
    if (!created) {
        failAction(LabReferralOp::addTest, created.error(), emit);
        co_return;
    }
    const LabTest test = *created;
    auto attach = attachTest_;
    // Whatever the attach answers, the test goes into the draft.
    (void)co_await attach->call(labId, test.id);
    if (emit.isDone())
        co_return;
    // The user may have chosen another lab during the two requests. The action still ends in
    // success, but the test then stays out of the other lab's draft and no menu is reloaded.
    const bool stillTarget = isSelected(labId);
    LabReferralState s = emit.state();
    if (stillTarget)
        s.draftLineItems.append(LabReferralLineItem::fromCatalogue(test));
    s.actionStatus = Status::success;
    s.lastOp = LabReferralOp::addTest;
    s.actionError.reset();
    emit(std::move(s));
    // Silent reload: the draft already shows the test, so a failed read needs no message.
    if (stillTarget)
        co_await loadMenu(labId, false, emit);
}

// Detaches a test from the selected lab's menu. The state changes only after the service has
// agreed, so a failure leaves menu and draft untouched.
QCoro::Task<> LabReferralBloc::onMenuTestDeleted(LabMenuTestDeleted e, Emitter emit)
{
    if (!state().selectedLab || busy())
        co_return;
    const qint64 labId = state().selectedLab->id;
    begin(LabReferralOp::deleteTest, emit);
    auto detach = detachTest_;
    auto detached = co_await detach->call(labId, e.test.id);
    if (emit.isDone())
        co_return;
    if (!detached) {
        failAction(LabReferralOp::deleteTest, detached.error(), emit);
        co_return;
    }
    LabReferralState s = emit.state();
    s.menuTests.removeIf([&](const LabTest& t) { return t.id == e.test.id; });
    // The draft loses the test together with the menu, so a send cannot order what was just
    // removed. Lines without a test id stay.
    s.draftLineItems.removeIf([&](const LabReferralLineItem& line) { return line.labTestId == e.test.id; });
    s.actionStatus = Status::success;
    s.lastOp = LabReferralOp::deleteTest;
    s.actionError.reset();
    emit(std::move(s));
}

// Sends the draft as a referral; an empty draft is ignored without an error. The draft is cleared
// only on success, so after a failure the same content can be sent again.
QCoro::Task<> LabReferralBloc::onCreateRequested(LabReferralCreateRequested e, Emitter emit)
{
    if (busy() || state().draftLineItems.isEmpty())
        co_return;
    begin(LabReferralOp::create, emit);
    auto create = createReferral_;
    QList<LabReferralLineItem> lines = state().draftLineItems;
    // Must be made before `lines` is moved into the call. The same text is used again to settle
    // the key afterwards.
    const QString request = sendRequestText(e, lines);
    // The key belongs to the content, not to the click: an unchanged draft asks with the same
    // text, while another note or test asks with a different one.
    const QString key = sendKeys_.keyFor(request);
    auto created = co_await create->call(e.labId, std::move(lines), e.notes, e.patientId, e.urgency, e.visitId, key);
    if (emit.isDone())
        co_return;
    // Reports the outcome for this request text, nothing on success or the failure itself, before
    // either path goes on.
    sendKeys_.settle(request, created ? std::nullopt : std::optional(created.error()));
    if (!created) {
        failAction(LabReferralOp::create, created.error(), emit);
        co_return;
    }
    LabReferralState s = emit.state();
    // A retry answered with the first send may find it listed already.
    s.referrals.removeIf([id = created->id](const LabReferral& r) { return r.id == id; });
    // The new referral goes to the top of the list, and the list counts as loaded even if its last
    // load failed.
    s.referrals.prepend(*created);
    s.listStatus = LabLoadStatus::success;
    s.selectedLab.reset();
    // Back to initial rather than success, since with no lab selected there is no menu to speak
    // of.
    s.menuStatus = LabLoadStatus::initial;
    s.menuTests.clear();
    s.draftLineItems.clear();
    // Kept until the action status is reset, so the result of the send can still be read from the
    // state.
    s.lastCreated = *created;
    s.actionStatus = Status::success;
    s.lastOp = LabReferralOp::create;
    s.actionError.reset();
    emit(std::move(s));
    // Not awaited: a failed capture is the analytics service's own business.
    analytics_->capture(QStringLiteral("lab_ordered"),
                        AnalyticsProperties::patient(e.patientId));
}

// Re-reads one referral and replaces it in place. The busy id marks which referral is being
// refreshed, and both outcomes clear it.
QCoro::Task<> LabReferralBloc::onRefreshed(LabReferralRefreshed e, Emitter emit)
{
    if (busy())
        co_return;
    begin(LabReferralOp::refresh, emit, e.referralId);
    auto get = getReferral_;
    auto fresh = co_await get->call(e.referralId);
    if (emit.isDone())
        co_return;
    if (!fresh) {
        failAction(LabReferralOp::refresh, fresh.error(), emit, true);
        co_return;
    }
    LabReferralState s = emit.state();
    s.referrals = replaced(std::move(s.referrals), *fresh);
    s.actionStatus = Status::success;
    s.lastOp = LabReferralOp::refresh;
    s.actionError.reset();
    s.busyReferralId.reset();
    emit(std::move(s));
}

// Revokes and then reads the referral again. Only the first answer decides between success and
// error; the referral stays marked busy through both requests.
QCoro::Task<> LabReferralBloc::onRevokeRequested(LabReferralRevokeRequested e, Emitter emit)
{
    if (busy())
        co_return;
    begin(LabReferralOp::revoke, emit, e.referralId);
    auto revoke = revokeReferral_;
    auto revoked = co_await revoke->call(e.referralId);
    if (emit.isDone())
        co_return;
    if (!revoked) {
        failAction(LabReferralOp::revoke, revoked.error(), emit, true);
        co_return;
    }
    // The revoke itself returns no referral, so this read fetches its state as the service now has
    // it.
    auto get = getReferral_;
    auto fresh = co_await get->call(e.referralId);
    if (emit.isDone())
        co_return;
    LabReferralState s = emit.state();
    if (fresh) {
        s.referrals = replaced(std::move(s.referrals), *fresh);
    } else {
        // The service accepted the cancel; only the follow-up read failed.
        for (LabReferral& r : s.referrals) {
            // Changes the status only; the other fields keep their last known values until a later
            // refresh.
            if (r.id == e.referralId)
                r.status = LabReferralStatus::revoked;
        }
    }
    s.actionStatus = Status::success;
    s.lastOp = LabReferralOp::revoke;
    s.actionError.reset();
    s.busyReferralId.reset();
    emit(std::move(s));
}

// Clears the outcome of the last action, including the created referral. Lists, selection, draft
// and the load statuses are not touched.
void LabReferralBloc::onActionStatusReset(const Emitter& emit)
{
    LabReferralState s = emit.state();
    s.actionStatus = Status::idle;
    s.lastOp.reset();
    s.actionError.reset();
    s.lastCreated.reset();
    emit(std::move(s));
}

// Answers its caller directly instead of going through an event, so no state changes. A failure
// becomes an empty optional and its reason is dropped.
QCoro::Task<std::optional<QString>> LabReferralBloc::resolveAttachmentUrl(qint64 referralId, qint64 attachmentId)
{
    auto useCase = attachmentUrl_;
    // The use case takes the attachment first, the reverse of this method's parameters.
    auto link = co_await useCase->call(attachmentId, referralId);
    if (!link)
        co_return std::nullopt;
    co_return *link;
}

} // namespace orv
