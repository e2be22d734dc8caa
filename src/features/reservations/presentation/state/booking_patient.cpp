#include "features/reservations/presentation/state/booking_patient.h"

#include "features/patients/domain/usecases/patient_use_cases.h"

namespace orv {

namespace {

// A free coroutine: its use case and texts live in its own frame, not in a closure.
QCoro::Task<Result<qint64>> createVia(std::shared_ptr<CreatePatientUseCase> createPatient, std::optional<int> age,
                                      QString fullName, QString gender, QString phone)
{
    Result<Patient> created = co_await createPatient->call(std::move(fullName), std::move(gender), std::move(phone), age);
    if (!created)
        co_return fail(created.error());
    co_return created->id;
}

} // namespace

CreateBookingPatient bookingPatientsVia(std::shared_ptr<CreatePatientUseCase> createPatient)
{
    return [createPatient = std::move(createPatient)](std::optional<int> age, QString fullName, QString gender,
                                                     QString phone) {
        return createVia(createPatient, age, std::move(fullName), std::move(gender), std::move(phone));
    };
}

} // namespace orv
