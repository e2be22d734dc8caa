#pragma once
#include "features/reservations/domain/usecases/reservation_use_cases.h"

#include "core/bloc/bloc.h"
#include "core/error/failure.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace orv {

struct ReservationStarted {
    QString date;
};
struct ReservationDateChanged {
    QString date;
};
struct ReservationStateFilterChanged {
    std::optional<QString> state;
};
struct ReservationRefreshRequested {};
struct ReservationCreateRequested {
    qint64 doctorId = 0;
    QString date;
    QString fullName;
    QString phone;
    std::optional<QString> gender;
    std::optional<QString> notes;
};
struct ReservationUpdateRequested {
    qint64 reservationId = 0;
    // JSON key to value; only the keys that changed.
    Json changes;
};
struct ReservationCancelRequested {
    qint64 reservationId = 0;
};
struct ReservationArriveRequested {
    qint64 reservationId = 0;
};
struct ReservationCreateErrorDismissed {};
struct ReservationUpdateErrorDismissed {};
struct ReservationActionErrorDismissed {};

using ReservationEvent =
    std::variant<ReservationStarted, ReservationDateChanged, ReservationStateFilterChanged, ReservationRefreshRequested,
                 ReservationCreateRequested, ReservationUpdateRequested, ReservationCancelRequested,
                 ReservationArriveRequested, ReservationCreateErrorDismissed, ReservationUpdateErrorDismissed,
                 ReservationActionErrorDismissed>;

// A value-producing replacement: unset keeps the field, one that yields none
// clears it.
template <typename T>
using ReservationReset = std::function<std::optional<T>()>;

template <typename T>
ReservationReset<T> resetTo(std::optional<T> value)
{
    return [value = std::move(value)] { return value; };
}

struct ReservationLoaded;

struct ReservationLoadedChanges {
    std::optional<QList<Reservation>> reservations;
    std::optional<QString> selectedDate;
    ReservationReset<QString> selectedStateFilter;
    std::optional<QSet<qint64>> mutatingIds;
    std::optional<bool> isCreating;
    ReservationReset<Failure> createError;
    ReservationReset<Failure> actionError;
    std::optional<bool> isUpdating;
    ReservationReset<Failure> updateError;
    std::optional<bool> isListLoading;
    ReservationReset<Reservation> lastCreated;
};

// The states have no equality, so every emit reaches the views.
struct ReservationInitial {};
struct ReservationLoading {};
struct ReservationLoaded {
    QList<Reservation> reservations;
    QString selectedDate;
    std::optional<QString> selectedStateFilter;
    // Bookings with a cancel or check-in in flight.
    QSet<qint64> mutatingIds;
    bool isCreating = false;
    std::optional<Failure> createError;
    std::optional<Failure> actionError;
    bool isUpdating = false;
    std::optional<Failure> updateError;
    bool isListLoading = false;
    std::optional<Reservation> lastCreated;

    qsizetype count() const { return reservations.size(); }
    ReservationLoaded copyWith(const ReservationLoadedChanges& changes) const;
};
struct ReservationError {
    Failure failure;
};

// No equality: the holder publishes every emit, also one equal to the last.
struct ReservationState : std::variant<ReservationInitial, ReservationLoading, ReservationLoaded, ReservationError> {
    using variant::variant;
    friend bool operator==(const ReservationState&, const ReservationState&) = delete;
};

// Creates the patient record of a booking checked in without one and answers
// its id: age (whole years or none), full name, gender, phone.
using CreateBookingPatient =
    std::function<QCoro::Task<Result<qint64>>(std::optional<int> age, QString fullName, QString gender, QString phone)>;

// The reservations tab's bookings of one day, optionally of one state, and
// the requests on them. Reloads restart only themselves; every other request
// runs beside them, kept from doubling by its flag or id.
class ReservationBloc : public Bloc<ReservationEvent, ReservationState> {
    Q_OBJECT
public:
    ReservationBloc(std::shared_ptr<GetReservationsUseCase> getReservations,
                    std::shared_ptr<CreateReservationUseCase> createReservation,
                    std::shared_ptr<UpdateReservationUseCase> updateReservation,
                    std::shared_ptr<CancelReservationUseCase> cancelReservation,
                    std::shared_ptr<ArriveReservationUseCase> arriveReservation, CreateBookingPatient createPatient,
                    QObject* parent = nullptr);

private:
    QCoro::Task<> onStarted(ReservationStarted e, Emitter emit);
    QCoro::Task<> onDateChanged(ReservationDateChanged e, Emitter emit);
    QCoro::Task<> onFilterChanged(ReservationStateFilterChanged e, Emitter emit);
    QCoro::Task<> onRefresh(Emitter emit);
    QCoro::Task<> onCreate(ReservationCreateRequested e, Emitter emit);
    QCoro::Task<> onUpdate(ReservationUpdateRequested e, Emitter emit);
    QCoro::Task<> onCancel(ReservationCancelRequested e, Emitter emit);
    QCoro::Task<> onArrive(ReservationArriveRequested e, Emitter emit);
    QCoro::Task<> checkIn(qint64 id, qint64 patientId, Emitter emit);
    QCoro::Task<> load(QString date, std::optional<QString> filter, Emitter emit);

    const ReservationLoaded* loaded() const { return std::get_if<ReservationLoaded>(&state()); }
    // Ends a cancel or check-in: its id leaves the set, and the list takes
    // the answer in place when there is one.
    void finishMutation(qint64 id, const Result<Reservation>& answer, Emitter& emit);

    std::shared_ptr<GetReservationsUseCase> getReservations_;
    std::shared_ptr<CreateReservationUseCase> createReservation_;
    std::shared_ptr<UpdateReservationUseCase> updateReservation_;
    std::shared_ptr<CancelReservationUseCase> cancelReservation_;
    std::shared_ptr<ArriveReservationUseCase> arriveReservation_;
    CreateBookingPatient createPatient_;

    QString lastDate_;
    std::optional<QString> lastFilter_;
    // Requests still waiting for their answer; a fresh list keeps their
    // guards, so only their own answer releases them.
    bool creating_ = false;
    bool updating_ = false;
    QSet<qint64> inFlight_;
    // The patient record created for a booking's check-in, reused by every
    // later try so one person never gets two records.
    QHash<qint64, qint64> createdPatients_;
};

} // namespace orv
