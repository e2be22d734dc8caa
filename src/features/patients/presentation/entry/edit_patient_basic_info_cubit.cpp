#include "features/patients/presentation/entry/edit_patient_basic_info_cubit.h"

#include "features/patients/domain/usecases/patient_use_cases.h"

#include <QPointer>

namespace orv {

EditPatientBasicInfoState EditPatientBasicInfoState::copyWith(EditBasicInfoStatus status, bool clearFailure,
                                                              std::optional<Failure> failure,
                                                              std::optional<PatientProfile> updated) const
{
    EditPatientBasicInfoState next = *this;
    next.status = status;
    if (clearFailure)
        next.failure.reset();
    else if (failure)
        next.failure = std::move(failure);
    if (updated)
        next.updated = std::move(updated);
    return next;
}

namespace {
bool sameProfile(const PatientProfile& a, const PatientProfile& b)
{
    return a.id == b.id && a.fullName == b.fullName && a.phone == b.phone && a.gender == b.gender && a.age == b.age
           && a.dateOfBirth == b.dateOfBirth && a.lastVisitAt == b.lastVisitAt;
}
} // namespace

bool operator==(const EditPatientBasicInfoState& a, const EditPatientBasicInfoState& b)
{
    if (a.status != b.status || a.failure != b.failure || a.updated.has_value() != b.updated.has_value())
        return false;
    return !a.updated || sameProfile(*a.updated, *b.updated);
}

EditPatientBasicInfoCubit::EditPatientBasicInfoCubit(std::shared_ptr<UpdatePatientBasicInfoUseCase> update)
    : Cubit(EditPatientBasicInfoState{}), update_(std::move(update))
{
}

QCoro::Task<> EditPatientBasicInfoCubit::submit(std::optional<QString> fullName, std::optional<QString> gender,
                                                qint64 patientId, std::optional<QString> phone)
{
    QPointer<EditPatientBasicInfoCubit> self(this);
    emitState(state().copyWith(EditBasicInfoStatus::saving, true));
    auto request = update_->call(patientId, std::move(fullName), std::move(gender), std::move(phone));
    auto answer = co_await std::move(request);
    if (!self || isClosed())
        co_return;
    if (answer)
        emitState(state().copyWith(EditBasicInfoStatus::success, false, std::nullopt, *answer));
    else
        emitState(state().copyWith(EditBasicInfoStatus::error, false, answer.error()));
}

void EditPatientBasicInfoCubit::clearError() { emitState(state().copyWith(EditBasicInfoStatus::idle, true)); }

} // namespace orv
