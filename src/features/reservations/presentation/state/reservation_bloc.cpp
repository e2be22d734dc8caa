#include "features/reservations/presentation/state/reservation_bloc.h"

#include "core/util/patient_age.h"

#include <algorithm>

namespace orv {

namespace {

QList<Reservation> replacedById(QList<Reservation> list, const Reservation& answer)
{
    for (Reservation& r : list) {
        if (r.id == answer.id) {
            r = answer;
            break;
        }
    }
    return list;
}

template <typename T>
ReservationReset<T> cleared()
{
    return [] { return std::optional<T>(); };
}

} // namespace

ReservationLoaded ReservationLoaded::copyWith(const ReservationLoadedChanges& c) const
{
    ReservationLoaded out = *this;
    if (c.reservations)
        out.reservations = *c.reservations;
    if (c.selectedDate)
        out.selectedDate = *c.selectedDate;
    if (c.selectedStateFilter)
        out.selectedStateFilter = c.selectedStateFilter();
    if (c.mutatingIds)
        out.mutatingIds = *c.mutatingIds;
    if (c.isCreating)
        out.isCreating = *c.isCreating;
    if (c.createError)
        out.createError = c.createError();
    if (c.actionError)
        out.actionError = c.actionError();
    if (c.isUpdating)
        out.isUpdating = *c.isUpdating;
    if (c.updateError)
        out.updateError = c.updateError();
    if (c.isListLoading)
        out.isListLoading = *c.isListLoading;
    if (c.lastCreated)
        out.lastCreated = c.lastCreated();
    return out;
}

ReservationBloc::ReservationBloc(std::shared_ptr<GetReservationsUseCase> getReservations,
                                 std::shared_ptr<CreateReservationUseCase> createReservation,
                                 std::shared_ptr<UpdateReservationUseCase> updateReservation,
                                 std::shared_ptr<CancelReservationUseCase> cancelReservation,
                                 std::shared_ptr<ArriveReservationUseCase> arriveReservation,
                                 CreateBookingPatient createPatient, QObject* parent)
    : Bloc(ReservationState{ReservationInitial{}}, parent), getReservations_(std::move(getReservations)),
      createReservation_(std::move(createReservation)), updateReservation_(std::move(updateReservation)),
      cancelReservation_(std::move(cancelReservation)), arriveReservation_(std::move(arriveReservation)),
      createPatient_(std::move(createPatient))
{
    on<ReservationStarted>([this](const ReservationStarted& e, Emitter em) { return onStarted(e, em); });
    on<ReservationDateChanged>([this](const ReservationDateChanged& e, Emitter em) { return onDateChanged(e, em); },
                               EventHandling::Restartable);
    on<ReservationStateFilterChanged>(
        [this](const ReservationStateFilterChanged& e, Emitter em) { return onFilterChanged(e, em); },
        EventHandling::Restartable);
    on<ReservationRefreshRequested>([this](const ReservationRefreshRequested&, Emitter em) { return onRefresh(em); },
                                    EventHandling::Restartable);
    on<ReservationCreateRequested>([this](const ReservationCreateRequested& e, Emitter em) { return onCreate(e, em); });
    on<ReservationUpdateRequested>([this](const ReservationUpdateRequested& e, Emitter em) { return onUpdate(e, em); });
    on<ReservationCancelRequested>([this](const ReservationCancelRequested& e, Emitter em) { return onCancel(e, em); });
    on<ReservationArriveRequested>([this](const ReservationArriveRequested& e, Emitter em) { return onArrive(e, em); });
    onSync<ReservationCreateErrorDismissed>([this](const ReservationCreateErrorDismissed&, Emitter em) {
        if (const auto* s = loaded())
            em(s->copyWith({.createError = cleared<Failure>()}));
    });
    onSync<ReservationUpdateErrorDismissed>([this](const ReservationUpdateErrorDismissed&, Emitter em) {
        if (const auto* s = loaded())
            em(s->copyWith({.updateError = cleared<Failure>()}));
    });
    onSync<ReservationActionErrorDismissed>([this](const ReservationActionErrorDismissed&, Emitter em) {
        if (const auto* s = loaded())
            em(s->copyWith({.actionError = cleared<Failure>()}));
    });
}

QCoro::Task<> ReservationBloc::load(QString date, std::optional<QString> filter, Emitter emit)
{
    auto useCase = getReservations_;
    auto result = co_await useCase->call(date, filter);
    if (emit.isDone())
        co_return;
    if (!result) {
        emit(ReservationState{ReservationError{result.error()}});
        co_return;
    }
    ReservationLoaded fresh;
    fresh.reservations = std::move(*result);
    fresh.selectedDate = std::move(date);
    fresh.selectedStateFilter = std::move(filter);
    fresh.mutatingIds = inFlight_;
    fresh.isCreating = creating_;
    fresh.isUpdating = updating_;
    emit(ReservationState{std::move(fresh)});
}

QCoro::Task<> ReservationBloc::onStarted(ReservationStarted e, Emitter emit)
{
    lastDate_ = e.date;
    lastFilter_.reset();
    emit(ReservationState{ReservationLoading{}});
    co_await load(e.date, std::nullopt, emit);
}

QCoro::Task<> ReservationBloc::onDateChanged(ReservationDateChanged e, Emitter emit)
{
    lastDate_ = e.date;
    std::optional<QString> filter = lastFilter_;
    if (const auto* s = loaded()) {
        filter = s->selectedStateFilter;
        emit(ReservationState{s->copyWith({.selectedDate = e.date, .isListLoading = true})});
    } else {
        emit(ReservationState{ReservationLoading{}});
    }
    co_await load(e.date, filter, emit);
}

QCoro::Task<> ReservationBloc::onFilterChanged(ReservationStateFilterChanged e, Emitter emit)
{
    lastFilter_ = e.state;
    const auto* s = loaded();
    if (!s)
        co_return;
    QString date = s->selectedDate;
    emit(ReservationState{s->copyWith({.selectedStateFilter = resetTo(e.state), .isListLoading = true})});
    co_await load(date, e.state, emit);
}

QCoro::Task<> ReservationBloc::onRefresh(Emitter emit)
{
    if (const auto* s = loaded()) {
        QString date = s->selectedDate;
        std::optional<QString> filter = s->selectedStateFilter;
        emit(ReservationState{s->copyWith({.isListLoading = true})});
        co_await load(date, filter, emit);
    } else if (std::holds_alternative<ReservationError>(state())) {
        emit(ReservationState{ReservationLoading{}});
        co_await load(lastDate_, lastFilter_, emit);
    }
}

QCoro::Task<> ReservationBloc::onCreate(ReservationCreateRequested e, Emitter emit)
{
    const auto* s = loaded();
    if (!s || s->isCreating)
        co_return;
    creating_ = true;
    emit(ReservationState{s->copyWith({.isCreating = true, .createError = cleared<Failure>()})});
    auto useCase = createReservation_;
    auto result = co_await useCase->call(BookingSource::reservation, e.date, e.doctorId, e.fullName, e.gender, e.notes,
                                         e.phone);
    if (emit.isDone())
        co_return;
    creating_ = false;
    s = loaded();
    if (!s)
        co_return;
    if (!result) {
        emit(ReservationState{s->copyWith({.isCreating = false, .createError = resetTo(std::optional(result.error()))})});
        co_return;
    }
    const Reservation created = reservationFromQueueEntry(*result);
    QList<Reservation> list = s->reservations;
    const bool shown = created.date == s->selectedDate &&
                       (!s->selectedStateFilter ||
                        *s->selectedStateFilter == ReservationStatusText::wireText(created.status));
    // A reload answered meanwhile may list the new booking already.
    const bool listed = std::any_of(list.cbegin(), list.cend(), [&](const Reservation& r) { return r.id == created.id; });
    if (listed)
        list = replacedById(std::move(list), created);
    else if (shown)
        list.append(created);
    emit(ReservationState{s->copyWith({.reservations = std::move(list),
                                       .isCreating = false,
                                       .createError = cleared<Failure>(),
                                       .lastCreated = resetTo(std::optional(created))})});
}

QCoro::Task<> ReservationBloc::onUpdate(ReservationUpdateRequested e, Emitter emit)
{
    const auto* s = loaded();
    if (!s || s->isUpdating)
        co_return;
    updating_ = true;
    emit(ReservationState{s->copyWith({.isUpdating = true, .updateError = cleared<Failure>()})});
    auto useCase = updateReservation_;
    auto result = co_await useCase->call(e.reservationId, e.changes);
    if (emit.isDone())
        co_return;
    updating_ = false;
    s = loaded();
    if (!s)
        co_return;
    if (result) {
        emit(ReservationState{s->copyWith({.reservations = replacedById(s->reservations, *result),
                                           .isUpdating = false,
                                           .updateError = cleared<Failure>()})});
        co_return;
    }
    const Failure failure = result.error();
    const bool noLongerEditable =
        failure.kind == FailureKind::Validation && failure.code == QLatin1String("RESERVATION_INVALID_STATE");
    ReservationLoadedChanges changes{.isUpdating = false, .updateError = resetTo(std::optional(failure))};
    if (noLongerEditable)
        changes.actionError = resetTo(std::optional(failure));
    emit(ReservationState{s->copyWith(changes)});
}

void ReservationBloc::finishMutation(qint64 id, const Result<Reservation>& answer, Emitter& emit)
{
    inFlight_.remove(id);
    const auto* s = loaded();
    if (!s)
        return;
    QSet<qint64> ids = s->mutatingIds;
    ids.remove(id);
    if (answer)
        emit(ReservationState{s->copyWith({.reservations = replacedById(s->reservations, *answer),
                                           .mutatingIds = std::move(ids),
                                           .actionError = cleared<Failure>()})});
    else
        emit(ReservationState{s->copyWith({.mutatingIds = std::move(ids), .actionError = resetTo(std::optional(answer.error()))})});
}

QCoro::Task<> ReservationBloc::onCancel(ReservationCancelRequested e, Emitter emit)
{
    const auto* s = loaded();
    const qint64 id = e.reservationId;
    if (!s || s->mutatingIds.contains(id))
        co_return;
    inFlight_.insert(id);
    QSet<qint64> ids = s->mutatingIds;
    ids.insert(id);
    emit(ReservationState{s->copyWith({.mutatingIds = std::move(ids), .actionError = cleared<Failure>()})});
    auto useCase = cancelReservation_;
    auto result = co_await useCase->call(id);
    if (emit.isDone())
        co_return;
    finishMutation(id, result, emit);
}

QCoro::Task<> ReservationBloc::onArrive(ReservationArriveRequested e, Emitter emit)
{
    const auto* s = loaded();
    const qint64 id = e.reservationId;
    if (!s || s->mutatingIds.contains(id))
        co_return;
    const auto booking = std::find_if(s->reservations.cbegin(), s->reservations.cend(),
                                      [id](const Reservation& r) { return r.id == id; });
    if (booking == s->reservations.cend())
        co_return;
    const Reservation target = *booking;
    inFlight_.insert(id);
    QSet<qint64> ids = s->mutatingIds;
    ids.insert(id);
    emit(ReservationState{s->copyWith({.mutatingIds = std::move(ids), .actionError = cleared<Failure>()})});

    std::optional<qint64> patientId = target.patientId;
    if (!patientId && createdPatients_.contains(id))
        patientId = createdPatients_.value(id);
    if (!patientId) {
        auto create = createPatient_;
        auto created = co_await create(parsePatientAge(target.age), target.fullName, target.gender, target.phone);
        if (emit.isDone())
            co_return;
        if (!created) {
            finishMutation(id, fail(created.error()), emit);
            co_return;
        }
        createdPatients_.insert(id, *created);
        if (!loaded()) {
            inFlight_.remove(id);
            co_return;
        }
        patientId = *created;
    }
    co_await checkIn(id, *patientId, emit);
}

QCoro::Task<> ReservationBloc::checkIn(qint64 id, qint64 patientId, Emitter emit)
{
    auto useCase = arriveReservation_;
    auto result = co_await useCase->call(id, patientId);
    if (emit.isDone())
        co_return;
    finishMutation(id, result, emit);
}

} // namespace orv
