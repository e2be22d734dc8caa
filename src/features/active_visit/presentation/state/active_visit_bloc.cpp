/*
 * Holds the state of one patient's page: it loads the patient's file, then the prescriptions, then
 * the documents, and after that turns events into changed copies of the loaded state. A handler
 * reads the page through loaded(), builds a new one with copyWith and emits it. Where a handler
 * waits for an answer, it checks emit.isDone() and then works from what loaded() gives now,
 * because other events may have changed the page in between. The waiting count and the accepted
 * writes come in as subscriptions that add events instead of emitting. Deleting a file and
 * resolving its address are awaitable calls that answer their caller directly; a successful delete
 * then adds an event, so the list still changes in a handler.
 */
#include "features/active_visit/presentation/state/active_visit_bloc.h"

#include "features/prescribing/domain/usecases/prescription_use_cases.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/queue/domain/usecases/queue_use_cases.h"

#include "core/analytics/analytics_properties.h"
#include "core/analytics/analytics_service.h"
#include "core/services/clinic_preferences_service.h"

#include <QPointer>
#include <QSet>

namespace orv {

namespace {

const QString kDoctorRequired = QStringLiteral("DOCTOR_REQUIRED");
// The property of an accepted write that, besides the refresh, sets off the title handling in
// onPresentingComplaintAccepted.
const QString kPresentingComplaint = QStringLiteral("presenting_complaint");

// The patient as the queue entry showed them, for a file refused to this user.
PatientFullProfile patientFromSeed(const VisitPatientSeed& seed)
{
    // No visits are copied from the seed, so handlers that look a visit up by id find none on such
    // a page and return.
    PatientFullProfile p;
    p.id = seed.patientId;
    p.fullName = seed.fullName;
    p.phone = seed.phone;
    p.gender = seed.gender;
    // Converts the number inside the optional; an unknown age stays unknown instead of becoming 0.
    p.age = seed.age ? std::optional<qint64>(*seed.age) : std::nullopt;
    p.clinicId = seed.clinicId;
    return p;
}

std::optional<qint64> idOf(const std::optional<Visit>& visit)
{
    return visit ? std::optional<qint64>(visit->id) : std::nullopt;
}

} // namespace

// Stores the use cases and ties each event type to its handler: on for coroutines, onSync for
// handlers that finish at once. The clock and the timer source are kept as plain pointers, so both
// must outlive the bloc. The analytics service may be null and acceptedWrites may be an empty
// function; both are tested before use.
ActiveVisitBloc::ActiveVisitBloc(
    std::shared_ptr<GetPatientProfileUseCase> getProfile, std::shared_ptr<UpdateVisitTitleUseCase> updateTitle,
    std::shared_ptr<DeleteVisitUseCase> deleteVisit, std::shared_ptr<GetPatientPrescriptionsUseCase> getPrescriptions,
    std::shared_ptr<ClinicPreferencesService> preferences, std::shared_ptr<WatchWaitingCountUseCase> watchWaitingCount,
    std::shared_ptr<UploadVisitAttachmentUseCase> uploadAttachment,
    std::shared_ptr<GetVisitAttachmentUrlUseCase> visitAttachmentUrl,
    std::shared_ptr<DeleteVisitAttachmentUseCase> deleteAttachment,
    std::shared_ptr<GetPatientAttachmentsUseCase> getPatientAttachments,
    std::shared_ptr<GetPatientAttachmentUrlUseCase> patientAttachmentUrl,
    std::shared_ptr<DeletePatientAttachmentUseCase> deletePatientAttachment, std::shared_ptr<AnalyticsService> analytics,
    AcceptedWrites acceptedWrites, const Clock& clock, TimerSource& timers, QObject* parent)
    : Bloc(ActiveVisitInitial{}, parent), getProfile_(std::move(getProfile)), updateTitle_(std::move(updateTitle)),
      deleteVisit_(std::move(deleteVisit)), getPrescriptions_(std::move(getPrescriptions)),
      preferences_(std::move(preferences)), watchWaitingCount_(std::move(watchWaitingCount)),
      uploadAttachment_(std::move(uploadAttachment)), visitAttachmentUrl_(std::move(visitAttachmentUrl)),
      deleteAttachment_(std::move(deleteAttachment)), getPatientAttachments_(std::move(getPatientAttachments)),
      patientAttachmentUrl_(std::move(patientAttachmentUrl)),
      deletePatientAttachment_(std::move(deletePatientAttachment)), analytics_(std::move(analytics)),
      acceptedWrites_(std::move(acceptedWrites)), clock_(&clock), timers_(&timers)
{
    // In the order of the event list.
    on<ActiveVisitStarted>([this](const ActiveVisitStarted& e, Emitter em) { return onStarted(e, em); });
    onSync<ActiveVisitWaitingCountChanged>(
        [this](const ActiveVisitWaitingCountChanged& e, Emitter em) { onWaitingCountChanged(e.count, em); });
    onSync<ActiveVisitTabChanged>([this](const ActiveVisitTabChanged& e, Emitter em) { onTabChanged(e.tab, em); });
    onSync<ActiveVisitHistoryViewed>(
        [this](const ActiveVisitHistoryViewed& e, Emitter em) { onHistoryViewed(e.visitId, em); });
    onSync<ActiveVisitReturnedToCurrent>([this](const ActiveVisitReturnedToCurrent&, Emitter em) { onReturnedToCurrent(em); });
    onSync<ActiveVisitPrescriptionUpserted>(
        [this](const ActiveVisitPrescriptionUpserted& e, Emitter em) { onPrescriptionUpserted(e.prescription, em); });
    // A retry is added again as a plain view event, so the check for a known visit stays in
    // onHistoryViewed alone.
    onSync<ActiveVisitHistoryRetried>(
        [this](const ActiveVisitHistoryRetried& e, Emitter) { add(ActiveVisitHistoryViewed{e.visitId}); });
    on<ActiveVisitVisitsRefreshed>([this](const ActiveVisitVisitsRefreshed&, Emitter em) { return onVisitsRefreshed(em); });
    on<ActiveVisitVisitTitleEdited>(
        [this](const ActiveVisitVisitTitleEdited& e, Emitter em) { return onVisitTitleEdited(e, em); });
    on<ActiveVisitVisitTitleRestoreRequested>([this](const ActiveVisitVisitTitleRestoreRequested& e, Emitter em) {
        return onVisitTitleRestoreRequested(e.visitId, em);
    });
    on<ActiveVisitPresentingComplaintAccepted>(
        [this](const ActiveVisitPresentingComplaintAccepted&, Emitter em) { return onPresentingComplaintAccepted(em); });
    onSync<ActiveVisitVisitTitleNoticeDismissed>(
        [this](const ActiveVisitVisitTitleNoticeDismissed&, Emitter em) { onVisitTitleNoticeDismissed(em); });
    onSync<ActiveVisitVisitClosed>([this](const ActiveVisitVisitClosed& e, Emitter em) { onVisitClosed(e.visitId, em); });
    on<ActiveVisitVisitDeleted>(
        [this](const ActiveVisitVisitDeleted& e, Emitter em) { return onVisitDeleted(e.visitId, em); });
    // Uploads run side by side; each reads the state again when its answer comes.
    onSync<ActiveVisitAttachmentsAdded>(
        [this](const ActiveVisitAttachmentsAdded& e, Emitter em) { onAttachmentsAdded(e.files, em); });
    onSync<ActiveVisitPendingAttachmentRemoved>(
        [this](const ActiveVisitPendingAttachmentRemoved& e, Emitter em) { onPendingAttachmentRemoved(e.key, em); });
    on<ActiveVisitAttachmentUploadRequested>([this](const ActiveVisitAttachmentUploadRequested& e, Emitter em) {
        return onAttachmentUploadRequested(e.key, em);
    });
    onSync<ActiveVisitAttachmentRemoved>(
        [this](const ActiveVisitAttachmentRemoved& e, Emitter em) { onAttachmentRemoved(e.attachmentId, em); });
    onSync<ActiveVisitPatientAttachmentRemoved>(
        [this](const ActiveVisitPatientAttachmentRemoved& e, Emitter em) { onPatientAttachmentRemoved(e.uuid, em); });
}

ActiveVisitBloc::~ActiveVisitBloc() = default;

// Both subscriptions are given up before the base class closes, so that their listeners do not add
// events to a bloc that is shutting down.
void ActiveVisitBloc::onClose()
{
    waitingCount_ = Subscription();
    writes_ = Subscription();
    Bloc::onClose();
}

// Does nothing without an analytics service. The action key is written only when an action is
// given, so events without one carry just the patient's properties.
void ActiveVisitBloc::capture(const char* event, qint64 patientId, std::optional<QString> action)
{
    if (!analytics_)
        return;
    Json properties = AnalyticsProperties::patient(patientId);
    if (action)
        properties["action"] = action->toStdString();
    analytics_->capture(QString::fromLatin1(event), std::move(properties));
}

// The event is taken by value because its fields are read after the waits, when a reference to the
// caller's object might no longer hold. The page is emitted after the file and the prescriptions
// have been answered; the documents are added to it later.
QCoro::Task<> ActiveVisitBloc::onStarted(ActiveVisitStarted e, Emitter emit)
{
    emit(ActiveVisitLoading{});

    // The old subscription is dropped first; otherwise, on a second start, the old and the new
    // listener would exist together until the assignment below completes.
    waitingCount_ = Subscription();
    // The listeners hold a QPointer, which turns null when the bloc is destroyed, so a late value
    // is dropped instead of reaching a dead object.
    QPointer<ActiveVisitBloc> self(this);
    waitingCount_ = watchWaitingCount_->call().listen([self](const int& count) {
        if (!self || self->isClosed())
            return;
        // Remembered apart from the state, because onWaitingCountChanged ignores a count while no
        // page is loaded. If 4 arrives during loading, its event has no effect, but the page built
        // below starts with 4.
        self->lastWaitingCount_ = count;
        self->add(ActiveVisitWaitingCountChanged{count});
    });
    writes_ = Subscription();
    if (acceptedWrites_) {
        // The id is copied for the listener, which outlives this handler's event and must drop
        // writes that belong to other patients.
        const qint64 patientId = e.patientId;
        writes_ = acceptedWrites_().listen([self, patientId](const clinical::AcceptedWrite& write) {
            if (!self || self->isClosed() || write.patient != patientId)
                return;
            // Added for each accepted write of this patient; onVisitsRefreshed returns at once
            // when a visit is already current, so this costs a request only while the page has
            // none.
            self->add(ActiveVisitVisitsRefreshed{});
            if (write.property == kPresentingComplaint)
                self->add(ActiveVisitPresentingComplaintAccepted{});
        });
    }

    // The local copy keeps the use case alive during the wait even if the bloc goes away. The same
    // pattern is used before the other waits here, and emit.isDone() is checked before members are
    // touched again.
    auto getProfile = getProfile_;
    auto file = co_await getProfile->call(e.patientId);
    if (emit.isDone())
        co_return;
    if (!file) {
        // Only this refusal together with a seed still gives a page, built from the queue entry's
        // data and marked as seeded so that later refreshes leave it alone. The same refusal
        // without a seed, or another error, ends in the failed state.
        if (file.error().code == kDoctorRequired && e.seed) {
            ActiveVisitLoaded seeded;
            seeded.queueEntryId = e.queueEntryId;
            seeded.patient = patientFromSeed(*e.seed);
            seeded.queueRemaining = lastWaitingCount_;
            seeded.seeded = true;
            emit(seeded);
        } else {
            emit(ActiveVisitLoadFailed{e.queueEntryId, e.patientId, file.error(), e.openedFromPatientVisits});
        }
        co_return;
    }

    const PatientFullProfile patient = *file;
    // Captured only after the file has arrived, so a failed or seeded opening is not counted as an
    // opened page.
    capture(e.openedFromPatientVisits ? "patient_profile_opened" : "visit_page_opened", e.patientId);
    // The visit to resume, if there is one, supplies the page's attachments and becomes both the
    // current and the selected visit; without one, all three start empty.
    const std::optional<Visit> resumable = findResumableVisit(patient.visits);

    auto getPrescriptions = getPrescriptions_;
    auto prescriptions = co_await getPrescriptions->call(e.patientId);
    if (emit.isDone())
        co_return;

    ActiveVisitLoaded page;
    page.queueEntryId = e.queueEntryId;
    page.patient = patient;
    page.attachments = resumable ? resumable->attachments : QList<VisitAttachment>{};
    page.queueRemaining = lastWaitingCount_;
    page.currentVisitId = idOf(resumable);
    page.selectedVisitId = page.currentVisitId;
    // A failed prescriptions request does not fail the page: it opens with an empty map, just as
    // for a patient who has no prescriptions.
    page.prescriptionsByVisit = prescriptions ? indexLatestByVisit(*prescriptions) : QHash<qint64, Prescription>{};
    page.doctorId = preferences_->getDoctorId();
    // Read once while loading; the title handlers later test the capabilities held by the page,
    // not the preferences.
    page.capabilities = preferences_->getCapabilities();
    emit(page);

    // Fetched after the page has been emitted, so a slow or failing request does not hold the page
    // back. A failure and an empty answer both leave the page as it is.
    auto getDocuments = getPatientAttachments_;
    auto documents = co_await getDocuments->call(e.patientId);
    if (emit.isDone() || !documents || documents->isEmpty())
        co_return;
    // The documents go into the page as it is now. Emitting the local page again would undo a tab
    // change or an upload made during the wait.
    if (const auto* now = loaded())
        emit(now->copyWith({.patientAttachments = *documents}));
}

void ActiveVisitBloc::onWaitingCountChanged(int count, const Emitter& emit)
{
    const auto* page = loaded();
    // An equal count emits nothing, which spares listeners a needless update. A page that has no
    // count yet never equals a number, so its first count gets through.
    if (!page || page->queueRemaining == count)
        return;
    emit(page->copyWith({.queueRemaining = std::optional<int>(count)}));
}

void ActiveVisitBloc::onTabChanged(VisitTab tab, const Emitter& emit)
{
    const auto* page = loaded();
    if (!page || page->activeTab == tab)
        return;
    // Copied before the emit, because page refers to the state being replaced and must not be read
    // for the capture afterwards.
    const PatientFullProfile patient = page->patient;
    emit(page->copyWith({.activeTab = tab}));
    capture("visit_tab_switched", patient.id, visitTabName(tab));
}

void ActiveVisitBloc::onHistoryViewed(qint64 visitId, const Emitter& emit)
{
    const auto* page = loaded();
    if (!page)
        return;
    // An id that is not among the patient's visits is ignored, so the selection made here names a
    // visit in the list.
    const bool known = std::any_of(page->patient.visits.cbegin(), page->patient.visits.cend(),
                                   [visitId](const Visit& v) { return v.id == visitId; });
    // Fields that may be emptied are passed to copyWith as functions: leaving one out keeps the
    // old value, while a function returning an empty optional clears it.
    if (known)
        emit(page->copyWith({.selectedVisitId = [visitId] { return std::optional<qint64>(visitId); }}));
}

void ActiveVisitBloc::onReturnedToCurrent(const Emitter& emit)
{
    const auto* page = loaded();
    if (!page)
        return;
    // May be empty. Returning to the current visit when there is none therefore clears the
    // selection.
    const auto current = page->currentVisitId;
    emit(page->copyWith({.selectedVisitId = [current] { return current; }}));
}

void ActiveVisitBloc::onPrescriptionUpserted(const Prescription& prescription, const Emitter& emit)
{
    const auto* page = loaded();
    if (!page)
        return;
    // Works on a copy, as the loaded page is read-only. The insert replaces an existing entry, so
    // the map keeps one prescription per visit: the one received last.
    auto byVisit = page->prescriptionsByVisit;
    byVisit.insert(prescription.visitId, prescription);
    emit(page->copyWith({.prescriptionsByVisit = byVisit}));
}

// Reads the patient's file again to find a visit that can be resumed, for a page that has none
// yet. It tries up to kRefreshTries times and shows its progress in visitsRefreshStatus.
QCoro::Task<> ActiveVisitBloc::onVisitsRefreshed(Emitter emit)
{
    const auto* page = loaded();
    // The refreshing status keeps a burst of writes from starting several reads at once. The
    // failed status is not excluded, so the next accepted write can try again.
    if (!page || page->currentVisitId || page->seeded || page->visitsRefreshStatus == VisitsRefreshStatus::refreshing)
        co_return;
    const qint64 patientId = page->patient.id;
    // Emitted before the first wait, so that a refresh event handled during the wait sees the
    // status and returns.
    emit(page->copyWith({.visitsRefreshStatus = VisitsRefreshStatus::refreshing}));

    auto getProfile = getProfile_;
    auto* timers = timers_;
    for (int attempt = 0; attempt < kRefreshTries; ++attempt) {
        auto file = co_await getProfile->call(patientId);
        if (emit.isDone())
            co_return;
        if (file) {
            const auto* now = loaded();
            if (!now)
                co_return;
            // A visit that can be resumed becomes current and selected together: with visit 12
            // selected and 15 found, both become 15. If none is found, the read still counts as a
            // success; the patient is replaced and both ids stay as they were.
            const auto resumable = idOf(findResumableVisit(file->visits));
            const auto current = resumable ? resumable : now->currentVisitId;
            const auto selected = resumable ? resumable : now->selectedVisitId;
            emit(now->copyWith({.patient = *file,
                                .visitsRefreshStatus = VisitsRefreshStatus::idle,
                                .currentVisitId = [current] { return current; },
                                .selectedVisitId = [selected] { return selected; }}));
            co_return;
        }
        // No wait follows the last try, so kRefreshWaits needs one entry fewer than there are
        // tries: three tries would use entries 0 and 1.
        if (attempt + 1 == kRefreshTries)
            break;
        co_await timers->sleep(kRefreshWaits[attempt]);
        if (emit.isDone())
            co_return;
    }
    if (const auto* now = loaded())
        emit(now->copyWith({.visitsRefreshStatus = VisitsRefreshStatus::failed}));
}

// Marks the visit as closed in the copy held here, without asking for the file again. A visit that
// is not in the list changes nothing.
void ActiveVisitBloc::onVisitClosed(qint64 visitId, const Emitter& emit)
{
    const auto* page = loaded();
    if (!page)
        return;
    QList<Visit> visits = page->patient.visits;
    bool found = false;
    for (auto& v : visits) {
        if (v.id == visitId) {
            v.closedAt = clock_->now().toLocalTime();
            found = true;
        }
    }
    if (!found)
        return;
    // Only the current id is cleared. With visit 7 both current and selected, 7 stays selected
    // after closing, so the user keeps looking at it. With no current visit, later accepted writes
    // can refresh the page again.
    const auto current = page->currentVisitId == visitId ? std::nullopt : page->currentVisitId;
    emit(page->copyWith({.patient = page->patient.copyWith(visits), .currentVisitId = [current] { return current; }}));
}

// Removes a visit from the page only after the service has confirmed the deletion, then picks what
// to show if the deleted visit was selected.
QCoro::Task<> ActiveVisitBloc::onVisitDeleted(qint64 visitId, Emitter emit)
{
    const auto* page = loaded();
    // One deletion runs at a time; a second request made while the first is waiting is dropped,
    // not queued.
    if (!page || page->visitDeleteStatus == VisitDeleteStatus::deleting)
        co_return;
    const bool known = std::any_of(page->patient.visits.cbegin(), page->patient.visits.cend(),
                                   [visitId](const Visit& v) { return v.id == visitId; });
    if (!known)
        co_return;
    const qint64 patientId = page->patient.id;
    // Clears the failure of an earlier attempt too, so that an old error is not shown beside the
    // new one.
    emit(page->copyWith({.visitDeleteStatus = VisitDeleteStatus::deleting,
                         .visitDeleteFailure = [] { return std::optional<Failure>(); }}));

    auto deleteVisit = deleteVisit_;
    auto done = co_await deleteVisit->call(patientId, visitId);
    if (emit.isDone())
        co_return;
    const auto* now = loaded();
    if (!now)
        co_return;
    // The list and the selection stay untouched on failure. The error status does not block
    // another attempt; only the deleting status does.
    if (!done) {
        const Failure failure = done.error();
        emit(now->copyWith({.visitDeleteStatus = VisitDeleteStatus::error,
                            .visitDeleteFailure = [failure] { return std::optional<Failure>(failure); }}));
        co_return;
    }
    QList<Visit> remaining;
    for (const auto& v : now->patient.visits)
        if (v.id != visitId)
            remaining.append(v);
    // Worked out before the selection, which falls back to it: the deleted id is already gone here
    // and cannot be selected again.
    const auto current = now->currentVisitId == visitId ? std::nullopt : now->currentVisitId;
    auto selected = now->selectedVisitId;
    // With visits 3, 5 and 8, where 8 is current, deleting the selected 5 selects 8. Without a
    // current visit, the newer of 3 and 8 is taken, and if no visit remains the selection is
    // empty. A selection on another visit is kept.
    if (selected == visitId) {
        selected = current;
        if (!selected) {
            // The newest remaining visit; of equal times the later in the list.
            std::optional<Visit> newest;
            for (const auto& v : remaining)
                if (!newest || v.createdAt >= newest->createdAt)
                    newest = v;
            selected = idOf(newest);
        }
    }
    emit(now->copyWith({.patient = now->patient.copyWith(remaining),
                        .visitDeleteStatus = VisitDeleteStatus::idle,
                        .currentVisitId = [current] { return current; },
                        .selectedVisitId = [selected] { return selected; },
                        .visitDeleteFailure = [] { return std::optional<Failure>(); }}));
}

namespace {
// The capability tested both for a typed title and before a title is restored after a new
// complaint.
const QString kRenameRight = QStringLiteral("visit.rename");
} // namespace

// Brings the current visit's title in line after its complaint was accepted. A title that was not
// overridden is read again; an overridden one is restored if the user may rename, and otherwise a
// notice is set for that visit.
QCoro::Task<> ActiveVisitBloc::onPresentingComplaintAccepted(Emitter emit)
{
    const auto* page = loaded();
    if (!page || !page->currentVisitId)
        co_return;
    const qint64 current = *page->currentVisitId;
    const auto visit = std::find_if(page->patient.visits.cbegin(), page->patient.visits.cend(),
                                    [current](const Visit& v) { return v.id == current; });
    if (visit == page->patient.visits.cend())
        co_return;
    if (!visit->titleOverriddenAt) {
        // The service has re-derived the title from the new complaint.
        auto refresh = refreshVisitTitles(emit);
        co_await refresh;
        co_return;
    }
    // Handed over as an event, so the restore runs in its own handler with its own retry.
    if (page->capabilities.has(kRenameRight)) {
        add(ActiveVisitVisitTitleRestoreRequested{current});
        co_return;
    }
    emit(page->copyWith({.titleLockedNoticeVisitId = [current] { return std::optional<qint64>(current); }}));
}

// Reads the file again for the titles, with the same tries and waits as onVisitsRefreshed. It sets
// no status, so a complete failure passes silently and the old titles stay.
QCoro::Task<> ActiveVisitBloc::refreshVisitTitles(Emitter emit)
{
    const auto* page = loaded();
    if (!page || page->seeded)
        co_return;
    const qint64 patientId = page->patient.id;
    auto getProfile = getProfile_;
    auto* timers = timers_;
    for (int attempt = 0; attempt < kRefreshTries; ++attempt) {
        auto file = co_await getProfile->call(patientId);
        if (emit.isDone())
            co_return;
        if (file) {
            // Starts from the visits held now instead of taking over the whole file as
            // onVisitsRefreshed does, so the rest of the patient stays as the page has it.
            if (const auto* now = loaded())
                emit(now->copyWith({.patient = now->patient.copyWith(withTitlesOf(now->patient.visits, file->visits))}));
            co_return;
        }
        if (attempt + 1 == kRefreshTries)
            co_return;
        co_await timers->sleep(kRefreshWaits[attempt]);
        if (emit.isDone())
            co_return;
    }
}

QCoro::Task<> ActiveVisitBloc::onVisitTitleEdited(ActiveVisitVisitTitleEdited e, Emitter emit)
{
    const auto* page = loaded();
    // Renaming is a right of its own; an edit without it is ignored.
    if (!page || page->visitTitleStatus == VisitTitleStatus::saving || !page->capabilities.has(kRenameRight))
        co_return;
    // A missing title counts as empty, and a blank one is ignored after trimming, so an edit
    // cannot clear a title; sending no title is left to the restore handler.
    const QString title = e.title.value_or(QString()).trimmed();
    if (title.isEmpty())
        co_return;
    const qint64 visitId = e.visitId;
    const auto visit = std::find_if(page->patient.visits.cbegin(), page->patient.visits.cend(),
                                    [visitId](const Visit& v) { return v.id == visitId; });
    if (visit == page->patient.visits.cend())
        co_return;
    // An unchanged title is skipped only if it is already an override. A derived title "Fever"
    // confirmed as "Fever" is still sent, because titleOverriddenAt is not set.
    if (visit->title == title && visit->titleOverriddenAt)
        co_return;
    const qint64 patientId = page->patient.id;
    // The saving status makes the check above drop further edits until the answer arrives.
    emit(page->copyWith({.visitTitleStatus = VisitTitleStatus::saving}));

    auto updateTitle = updateTitle_;
    const std::optional<QString> sent = title;
    auto updated = co_await updateTitle->call(patientId, visitId, sent);
    if (emit.isDone())
        co_return;
    const auto* now = loaded();
    if (!now)
        co_return;
    if (!updated) {
        emit(now->copyWith({.visitTitleStatus = VisitTitleStatus::error}));
        co_return;
    }
    // The answer holds a single visit and is wrapped in a list, so it goes through the same
    // withTitlesOf merge as a full file.
    const QList<Visit> one{*updated};
    emit(now->copyWith({.patient = now->patient.copyWith(withTitlesOf(now->patient.visits, one)),
                        .visitTitleStatus = VisitTitleStatus::idle}));
}

// Sends an empty title for the visit, which sets it apart from an edit. It tries twice with one
// wait between and leaves visitTitleStatus alone, so it does not block typed edits.
QCoro::Task<> ActiveVisitBloc::onVisitTitleRestoreRequested(qint64 visitId, Emitter emit)
{
    auto updateTitle = updateTitle_;
    auto* timers = timers_;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Read again on each try, because the page may have changed or gone during the wait.
        const auto* page = loaded();
        if (!page)
            co_return;
        const qint64 patientId = page->patient.id;
        const std::optional<QString> none;
        auto updated = co_await updateTitle->call(patientId, visitId, none);
        if (emit.isDone())
            co_return;
        if (updated) {
            if (const auto* now = loaded()) {
                const QList<Visit> one{*updated};
                emit(now->copyWith({.patient = now->patient.copyWith(withTitlesOf(now->patient.visits, one))}));
            }
            co_return;
        }
        if (attempt == 0) {
            co_await timers->sleep(kTitleRestoreRetry);
            if (emit.isDone())
                co_return;
        }
    }
    // Reached only when both tries have failed; the visit's id is stored until the notice is
    // dismissed.
    if (const auto* now = loaded())
        emit(now->copyWith({.titleRestoreFailedVisitId = [visitId] { return std::optional<qint64>(visitId); }}));
}

// Clears the locked-title notice and the failed-restore notice together, whichever of them was
// set.
void ActiveVisitBloc::onVisitTitleNoticeDismissed(const Emitter& emit)
{
    if (const auto* page = loaded())
        emit(page->copyWith({.titleLockedNoticeVisitId = [] { return std::optional<qint64>(); },
                             .titleRestoreFailedVisitId = [] { return std::optional<qint64>(); }}));
}

// Returns a new list in the same order with the status changed for the matching key; if no entry
// has the key, the copy equals the input.
QList<PendingAttachment> ActiveVisitBloc::withStatus(const QList<PendingAttachment>& list, const QString& key,
                                                     AttachmentUploadStatus status)
{
    QList<PendingAttachment> out;
    out.reserve(list.size());
    for (const auto& entry : list)
        out.append(entry.key == key ? entry.copyWith(status) : entry);
    return out;
}

void ActiveVisitBloc::onAttachmentsAdded(const QList<PendingAttachment>& files, const Emitter& emit)
{
    const auto* page = loaded();
    if (!page || files.isEmpty())
        return;
    // Decides the whole batch: with an open visit the files start as uploading and are requested
    // at once, without one they are kept as queued.
    const bool visitOpen = page->currentVisitId.has_value();
    // Against the pending list only: a file already stored may be sent again.
    QSet<QString> pending;
    for (const auto& entry : page->pendingAttachments)
        pending.insert(entry.key);
    QList<PendingAttachment> kept;
    for (const auto& file : files) {
        if (pending.contains(file.key))
            continue;
        kept.append(file.copyWith(visitOpen ? AttachmentUploadStatus::uploading : AttachmentUploadStatus::queued));
    }
    if (kept.isEmpty())
        return;
    // Must come before the upload events are added, because onAttachmentUploadRequested looks its
    // key up in the pending list and returns if it is not there.
    emit(page->copyWith({.pendingAttachments = page->pendingAttachments + kept}));
    if (!visitOpen)
        return;
    for (const auto& file : kept)
        add(ActiveVisitAttachmentUploadRequested{file.key});
}

// Does not stop an upload that is already running; that handler notices the missing key when its
// answer comes.
void ActiveVisitBloc::onPendingAttachmentRemoved(const QString& key, const Emitter& emit)
{
    const auto* page = loaded();
    if (!page)
        return;
    QList<PendingAttachment> rest;
    for (const auto& entry : page->pendingAttachments)
        if (entry.key != key)
            rest.append(entry);
    // Nothing is emitted when no entry had the key, as the list is then unchanged.
    if (rest.size() != page->pendingAttachments.size())
        emit(page->copyWith({.pendingAttachments = rest}));
}

QCoro::Task<> ActiveVisitBloc::onAttachmentUploadRequested(QString key, Emitter emit)
{
    const auto* page = loaded();
    if (!page || !page->currentVisitId)
        co_return;
    const auto entry = std::find_if(page->pendingAttachments.cbegin(), page->pendingAttachments.cend(),
                                    [&key](const PendingAttachment& p) { return p.key == key; });
    if (entry == page->pendingAttachments.cend())
        co_return;
    // Copied because the emit below replaces the list that entry points into, while the name, path
    // and size are still needed for the upload.
    const PendingAttachment file = *entry;
    const qint64 patientId = page->patient.id;
    // Fixed before the wait, so the file goes to the visit that was current at the start even if
    // that visit is closed meanwhile.
    const qint64 visitId = *page->currentVisitId;
    // Also moves a queued or failed entry back to uploading, which lets the same event serve as a
    // retry.
    emit(page->copyWith({.pendingAttachments = withStatus(page->pendingAttachments, key, AttachmentUploadStatus::uploading)}));

    auto upload = uploadAttachment_;
    auto stored = co_await upload->call(patientId, visitId, file.fileName, file.path, file.sizeBytes);
    if (emit.isDone())
        co_return;
    const auto* now = loaded();
    if (!now)
        co_return;
    const bool stillPending = std::any_of(now->pendingAttachments.cbegin(), now->pendingAttachments.cend(),
                                          [&key](const PendingAttachment& p) { return p.key == key; });
    // Removed while it uploaded: the stored file is not shown.
    if (!stillPending)
        co_return;
    if (!stored) {
        // The entry stays in the pending list under its key, so it can be requested again or
        // removed.
        emit(now->copyWith({.pendingAttachments = withStatus(now->pendingAttachments, key, AttachmentUploadStatus::failed)}));
        co_return;
    }
    QList<PendingAttachment> rest;
    for (const auto& p : now->pendingAttachments)
        if (p.key != key)
            rest.append(p);
    // Both lists change in one emit, so no state shows the file twice or not at all.
    emit(now->copyWith({.attachments = now->attachments + QList<VisitAttachment>{*stored}, .pendingAttachments = rest}));
}

// Only takes the file off the page; the service call has already been made in deleteAttachment.
void ActiveVisitBloc::onAttachmentRemoved(qint64 attachmentId, const Emitter& emit)
{
    const auto* page = loaded();
    if (!page)
        return;
    QList<VisitAttachment> rest;
    for (const auto& file : page->attachments)
        if (file.id != attachmentId)
            rest.append(file);
    emit(page->copyWith({.attachments = rest}));
}

void ActiveVisitBloc::onPatientAttachmentRemoved(const QString& uuid, const Emitter& emit)
{
    const auto* page = loaded();
    if (!page)
        return;
    QList<PatientAttachment> rest;
    for (const auto& doc : page->patientAttachments)
        if (doc.uuid != uuid)
            rest.append(doc);
    emit(page->copyWith({.patientAttachments = rest}));
}

// Answers true once the service has deleted the file, and false without a loaded page or on
// failure. It has no emitter of its own, so the list is updated through an added event.
QCoro::Task<bool> ActiveVisitBloc::deleteAttachment(qint64 visitId, qint64 attachmentId)
{
    const auto* page = loaded();
    if (!page)
        co_return false;
    QPointer<ActiveVisitBloc> self(this);
    const qint64 patientId = page->patient.id;
    auto remove = deleteAttachment_;
    auto done = co_await remove->call(patientId, visitId, attachmentId);
    if (!done)
        co_return false;
    // The bloc may have been destroyed during the wait. The answer is still true then, since the
    // file is deleted and only the page update is left out.
    if (self)
        self->add(ActiveVisitAttachmentRemoved{attachmentId});
    co_return true;
}

// Asks for the address on each call and keeps none in the state. A missing page and a failed
// request both give an empty result, so the caller cannot tell them apart.
QCoro::Task<std::optional<QString>> ActiveVisitBloc::resolveAttachmentUrl(qint64 visitId, qint64 attachmentId)
{
    const auto* page = loaded();
    if (!page)
        co_return std::nullopt;
    const qint64 patientId = page->patient.id;
    auto address = visitAttachmentUrl_;
    auto url = co_await address->call(patientId, visitId, attachmentId);
    if (!url)
        co_return std::nullopt;
    co_return *url;
}

// The counterpart of deleteAttachment for the patient's own documents, which are identified by
// uuid and belong to no visit. The uuid is taken by value because it is needed again after the
// wait.
QCoro::Task<bool> ActiveVisitBloc::deletePatientAttachment(QString uuid)
{
    const auto* page = loaded();
    if (!page)
        co_return false;
    QPointer<ActiveVisitBloc> self(this);
    const qint64 patientId = page->patient.id;
    auto remove = deletePatientAttachment_;
    auto done = co_await remove->call(patientId, uuid);
    if (!done)
        co_return false;
    if (self)
        self->add(ActiveVisitPatientAttachmentRemoved{uuid});
    co_return true;
}

QCoro::Task<std::optional<QString>> ActiveVisitBloc::resolvePatientAttachmentUrl(QString uuid)
{
    const auto* page = loaded();
    if (!page)
        co_return std::nullopt;
    const qint64 patientId = page->patient.id;
    auto address = patientAttachmentUrl_;
    auto url = co_await address->call(patientId, uuid);
    if (!url)
        co_return std::nullopt;
    co_return *url;
}

} // namespace orv
