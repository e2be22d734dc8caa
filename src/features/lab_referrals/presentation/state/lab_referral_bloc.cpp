/*
 * Turns the lab tab's events into use case calls and merges the answers into one LabReferralState.
 * A handler copies the state, changes the copy and emits it; after a co_await it checks
 * emit.isDone() and works from the current state, since other handlers may have emitted during the
 * wait. Adding a lab, adding or deleting a test and sending are bracketed by action::begin and
 * action::finish, while loads and draft edits are not. A send takes its lines from the draft and
 * its key from sendLog_, and its result is recorded in sent_, which loadReferrals uses to complete
 * later answers.
 */
#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"

#include "features/lab_referrals/domain/usecases/lab_referral_use_cases.h"

#include "core/bloc/action_steps.h"
#include "core/json/json_view.h"

#include <algorithm>

namespace orv {

namespace {

using Status = LabReferralActionStatus;

// A line without a catalogue id never matches, because an empty optional differs from every
// number.
bool hasLineFor(const QList<LabReferralLineItem>& lines, qint64 testId)
{
    return std::any_of(lines.cbegin(), lines.cend(), [&](const auto& line) { return line.labTestId == testId; });
}

// Absent text becomes null while empty text stays an empty string, so the two give different
// request texts.
Json optionalJson(const std::optional<QString>& text) { return text ? Json(toStd(*text)) : Json(); }

// What a send asks for: the same text is the same user action.
QString sendRequestText(const LabReferralCreateRequested& e, const QList<LabReferralLineItem>& lines)
{
    // Fields are told apart by position, so a missing one must still fill its place with null. A
    // line with id 7, name CBC and neither override nor notes becomes [7,"CBC",null,null]. The
    // order of the lines counts too: the same tests drafted in another order make another request.
    Json tests = Json::array();
    for (const LabReferralLineItem& line : lines)
        tests.push_back(Json::array({line.labTestId ? Json(*line.labTestId) : Json(), toStd(line.testName),
                                     optionalJson(line.testNameOverride), optionalJson(line.notes)}));
    const Json request = Json::array({e.labId, e.patientId, e.visitId ? Json(*e.visitId) : Json(), int(e.urgency),
                                      toStd(e.notes), std::move(tests)});
    return toQString(request.dump());
}

// A fresh selection: its menu loading, nothing drafted yet.
void selectLab(LabReferralState& s, const Lab& lab)
{
    // The draft is dropped even when the same lab is picked again.
    s.selectedLab = lab;
    s.menuStatus = LabLoadStatus::loading;
    s.menuTests.clear();
    s.draftLineItems.clear();
}

// The list asked again; at the start the labs too.
LabReferralState listLoading(LabReferralState s, bool withLabs)
{
    // The referrals already listed stay in the state while the new answer is awaited.
    s.listStatus = LabLoadStatus::loading;
    s.listError.reset();
    if (withLabs)
        s.labsStatus = LabLoadStatus::loading;
    return s;
}

} // namespace

LabReferralBloc::LabReferralBloc(std::shared_ptr<GetPatientLabReferralsUseCase> getReferrals,
                                 std::shared_ptr<GetLabsUseCase> getLabs,
                                 std::shared_ptr<GetLabTestsUseCase> getLabTests,
                                 std::shared_ptr<CreateLabReferralUseCase> createReferral, ListedLabReferrals listed,
                                 std::shared_ptr<CreateLabUseCase> createLab,
                                 std::shared_ptr<CreateLabTestUseCase> createTest,
                                 std::shared_ptr<AttachLabTestUseCase> attachTest,
                                 std::shared_ptr<DetachLabTestUseCase> detachTest,
                                 std::shared_ptr<AnalyticsService> analytics, RandomSource& random,
                                 QObject* parent)
    : Bloc(LabReferralState{}, parent), getReferrals_(std::move(getReferrals)), getLabs_(std::move(getLabs)),
      getLabTests_(std::move(getLabTests)), createReferral_(std::move(createReferral)),
      listed_(std::move(listed)),
      createLab_(std::move(createLab)), createTest_(std::move(createTest)), attachTest_(std::move(attachTest)),
      detachTest_(std::move(detachTest)), sendLog_(std::move(analytics), QStringLiteral("lab_ordered"), random)
{
    // Coroutine handlers take their event by value: the lambda's reference may be gone once the
    // handler has suspended, but its own copy lives as long as the coroutine.
    on<LabReferralStarted>([this](const LabReferralStarted& e, Emitter em) { return onStarted(e, em); });
    on<LabReferralListRefreshed>(
        [this](const LabReferralListRefreshed& e, Emitter em) { return onListRefreshed(e, em); });
    on<LabSelected>([this](const LabSelected& e, Emitter em) { return onLabSelected(e, em); });
    on<LabCreateRequested>([this](const LabCreateRequested& e, Emitter em) { return onLabCreateRequested(e, em); });
    // This handler never waits, so it can run synchronously and take its event by reference.
    onSync<LabDraftTestToggled>([this](const LabDraftTestToggled& e, Emitter em) { onDraftTestToggled(e, em); });
    on<LabCatalogueTestPicked>(
        [this](const LabCatalogueTestPicked& e, Emitter em) { return onCatalogueTestPicked(e, em); });
    on<LabNewTestCreated>([this](const LabNewTestCreated& e, Emitter em) { return onNewTestCreated(e, em); });
    on<LabMenuTestDeleted>([this](const LabMenuTestDeleted& e, Emitter em) { return onMenuTestDeleted(e, em); });
    on<LabReferralCreateRequested>(
        [this](const LabReferralCreateRequested& e, Emitter em) { return onCreateRequested(e, em); });
    on<LabReferralRefreshed>([this](const LabReferralRefreshed& e, Emitter em) {
        return listed_.refresh(em, LabReferralOp::refresh, e.referralId);
    });
    on<LabReferralRevokeRequested>([this](const LabReferralRevokeRequested& e, Emitter em) {
        return listed_.revoke(em, LabReferralOp::revoke, e.referralId,
                              [](LabReferral& r) { r.status = LabReferralStatus::revoked; });
    });
    onSync<LabReferralActionStatusReset>(
        [this](const LabReferralActionStatusReset&, Emitter em) { onActionStatusReset(em); });
}

LabReferralBloc::~LabReferralBloc() = default;

QCoro::Task<> LabReferralBloc::loadReferrals(qint64 patientId, Emitter emit)
{
    // Must be read before the wait. A mark taken after it would also cover sends made meanwhile,
    // which the answer may not contain.
    const quint64 sendsBefore = sent_.mark();
    // The local shared_ptr keeps the use case alive across the wait, even if the bloc and its
    // member are destroyed meanwhile. The other handlers do the same.
    auto useCase = getReferrals_;
    auto result = co_await useCase->call(patientId);
    if (emit.isDone())
        co_return;
    // Completes the answer in place, before settleLoad moves it into the state.
    if (result)
        sent_.keepIn(*result, sendsBefore);
    LabReferralState s = emit.state();
    settleLoad(s, std::move(result), &LabReferralState::listStatus, &LabReferralState::referrals,
               &LabReferralState::listError);
    emit(std::move(s));
}

// With setStatus the caller has already set the menu to loading, and this settles it as success or
// failure. Without it the reload is silent: a good answer replaces the tests and leaves menuStatus
// alone, and a failure changes nothing.
QCoro::Task<> LabReferralBloc::loadMenu(qint64 labId, bool setStatus, Emitter emit)
{
    auto useCase = getLabTests_;
    auto result = co_await useCase->call(labId);
    // A successful send resets selectedLab, so a menu answer still on its way then is dropped as
    // well.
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
        // Reached only with setStatus, since a silent failure has returned above.
        s.menuStatus = LabLoadStatus::failure;
    }
    emit(std::move(s));
}

QCoro::Task<> LabReferralBloc::onStarted(LabReferralStarted e, Emitter emit)
{
    emit(listLoading(emit.state(), true));
    // Returns normally even when the list could not be loaded, so the labs are asked for either
    // way.
    co_await loadReferrals(e.patientId, emit);
    // The co_return inside loadReferrals ends only that coroutine, so the check is needed again
    // here.
    if (emit.isDone())
        co_return;
    auto useCase = getLabs_;
    auto labs = co_await useCase->call();
    if (emit.isDone())
        co_return;
    LabReferralState next = emit.state();
    // No error field is passed: for the labs the state keeps only a status.
    settleLoad(next, std::move(labs), &LabReferralState::labsStatus, &LabReferralState::labs);
    emit(std::move(next));
}

QCoro::Task<> LabReferralBloc::onListRefreshed(LabReferralListRefreshed e, Emitter emit)
{
    emit(listLoading(emit.state(), false));
    co_await loadReferrals(e.patientId, emit);
}

QCoro::Task<> LabReferralBloc::onLabSelected(LabSelected e, Emitter emit)
{
    LabReferralState s = emit.state();
    selectLab(s, e.lab);
    // The selection has to be in the state before loadMenu runs, because loadMenu drops the answer
    // of a lab that is not selected.
    emit(std::move(s));
    co_await loadMenu(e.lab.id, true, emit);
}

QCoro::Task<> LabReferralBloc::onLabCreateRequested(LabCreateRequested e, Emitter emit)
{
    // A refused begin ends the handler before the service is called, so a double tap adds one lab.
    if (!action::begin(emit, LabReferralOp::createLab))
        co_return;
    auto useCase = createLab_;
    auto created = co_await useCase->call(e.name, e.phone);
    if (emit.isDone())
        co_return;
    action::finish(emit, LabReferralOp::createLab, action::failureOf(created), [&created](LabReferralState& s) {
        if (!created)
            return;
        s.labs.prepend(*created);
        // Set whatever the labs load has come to, so that the new lab shows in a loaded list.
        s.labsStatus = LabLoadStatus::success;
        selectLab(s, *created);
    });
    // Comes after finish, which has made the new lab the selected one that loadMenu checks for.
    if (created)
        co_await loadMenu(created->id, true, emit);
}

void LabReferralBloc::onDraftTestToggled(const LabDraftTestToggled& e, const Emitter& emit)
{
    LabReferralState s = emit.state();
    const auto it = std::find_if(s.draftLineItems.begin(), s.draftLineItems.end(),
                                 [&](const auto& line) { return line.labTestId == e.test.id; });
    // A test toggled off and on again moves to the end of the draft, since lines are appended.
    if (it != s.draftLineItems.end())
        s.draftLineItems.erase(it);
    else
        s.draftLineItems.append(LabReferralLineItem::fromCatalogue(e.test));
    emit(std::move(s));
}

QCoro::Task<> LabReferralBloc::onCatalogueTestPicked(LabCatalogueTestPicked e, Emitter emit)
{
    // Unlike the toggle, picking a test that is already drafted leaves its line in place.
    if (!state().selectedLab || hasLineFor(state().draftLineItems, e.test.id))
        co_return;
    // Remembered before the wait, during which another lab may be selected.
    const qint64 labId = state().selectedLab->id;
    LabReferralState s = emit.state();
    s.draftLineItems.append(LabReferralLineItem::fromCatalogue(e.test));
    // Worked out before s is moved away. A test already on the menu needs no attach.
    const bool onMenu = std::any_of(s.menuTests.cbegin(), s.menuTests.cend(),
                                    [&](const LabTest& t) { return t.id == e.test.id; });
    emit(std::move(s));
    if (onMenu)
        co_return;
    auto attach = attachTest_;
    auto attached = co_await attach->call(labId, e.test.id);
    // A failed attach is not reported: the test keeps its place in the draft and the menu is not
    // reloaded.
    if (emit.isDone() || !attached || !isSelected(labId))
        co_return;
    co_await loadMenu(labId, false, emit);
}

QCoro::Task<> LabReferralBloc::onNewTestCreated(LabNewTestCreated e, Emitter emit)
{
    if (!state().selectedLab)
        co_return;
    const qint64 labId = state().selectedLab->id;
    // Comes after the selection check, because an action once begun must be finished, or later
    // ones would be dropped.
    if (!action::begin(emit, LabReferralOp::addTest))
        co_return;
    auto create = createTest_;
    auto created = co_await create->call(e.code, e.name);
    if (emit.isDone())
        co_return;
    if (!created) {
        action::finish(emit, LabReferralOp::addTest, created.error());
        co_return;
    }
    const LabTest test = *created;
    auto attach = attachTest_;
    // Whatever the attach answers, the test goes into the draft.
    (void)co_await attach->call(labId, test.id);
    if (emit.isDone())
        co_return;
    // If lab 4 was selected at the start and lab 5 is by now, the test has been created for lab 4
    // and lab 5's draft is left alone. The action is finished in both cases.
    const bool stillTarget = isSelected(labId);
    action::finish(emit, LabReferralOp::addTest, std::nullopt, [&](LabReferralState& s) {
        if (stillTarget)
            s.draftLineItems.append(LabReferralLineItem::fromCatalogue(test));
    });
    if (stillTarget)
        co_await loadMenu(labId, false, emit);
}

QCoro::Task<> LabReferralBloc::onMenuTestDeleted(LabMenuTestDeleted e, Emitter emit)
{
    if (!state().selectedLab)
        co_return;
    const qint64 labId = state().selectedLab->id;
    if (!action::begin(emit, LabReferralOp::deleteTest))
        co_return;
    auto detach = detachTest_;
    auto detached = co_await detach->call(labId, e.test.id);
    if (emit.isDone())
        co_return;
    action::finish(emit, LabReferralOp::deleteTest, action::failureOf(detached), [&](LabReferralState& s) {
        // After a failure the menu and the draft both keep the test.
        if (!detached)
            return;
        s.menuTests.removeIf([&](const LabTest& t) { return t.id == e.test.id; });
        // The drafted line goes too, so that a send does not ask for a test just taken off the
        // menu. Lines without a catalogue id stay.
        s.draftLineItems.removeIf([&](const LabReferralLineItem& line) { return line.labTestId == e.test.id; });
    });
}

QCoro::Task<> LabReferralBloc::onCreateRequested(LabReferralCreateRequested e, Emitter emit)
{
    // The empty draft is tested first, so that no action is begun that would never be finished.
    if (state().draftLineItems.isEmpty() || !action::begin(emit, LabReferralOp::create))
        co_return;
    auto create = createReferral_;
    // A copy, so draft edits made during the wait do not alter what is being sent.
    QList<LabReferralLineItem> lines = state().draftLineItems;
    // Built before the lines are moved into the call. It is also the name under which the send is
    // settled below, so both uses need the same text.
    const QString request = sendRequestText(e, lines);
    const QString key = sendLog_.keyFor(request);
    auto created = co_await create->call(e.labId, std::move(lines), e.notes, e.patientId, e.urgency, e.visitId, key);
    if (emit.isDone())
        co_return;
    sendLog_.settle(request, created);
    // Lets a list load that is still waiting, with an older mark, add this referral to its answer.
    if (created)
        sent_.made(*created);
    action::finish(emit, LabReferralOp::create, action::failureOf(created), [&created](LabReferralState& s) {
        if (!created)
            return;
        // A retry answered with the first send may find it listed already.
        s.referrals.removeIf([id = created->id](const LabReferral& r) { return r.id == id; });
        s.referrals.prepend(*created);
        s.listStatus = LabLoadStatus::success;
        // The lab, its menu and the draft are cleared only on success; after a failure they stay,
        // so the same request can be sent again.
        s.selectedLab.reset();
        s.menuStatus = LabLoadStatus::initial;
        s.menuTests.clear();
        s.draftLineItems.clear();
        s.lastCreated = *created;
    });
    if (created)
        sendLog_.made(e.patientId);
}

void LabReferralBloc::onActionStatusReset(const Emitter& emit)
{
    // Clears only the outcome of the last action; the lists, the selected lab and the draft stay.
    LabReferralState s = emit.state();
    s.actionStatus = Status::idle;
    s.lastOp.reset();
    s.actionError.reset();
    s.lastCreated.reset();
    emit(std::move(s));
}

QCoro::Task<std::optional<QString>> LabReferralBloc::resolveAttachmentUrl(qint64 referralId,
                                                                         qint64 attachmentId) const
{
    return listed_.fileLink(referralId, attachmentId);
}

} // namespace orv
