#pragma once
#include "core/bloc/state_holder.h"
#include "core/error/failure.h"
#include "features/patients/domain/entities/patient.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace orv {

class UpdatePatientBasicInfoUseCase;

enum class EditBasicInfoStatus { idle, saving, success, error };

struct EditPatientBasicInfoState {
    EditBasicInfoStatus status = EditBasicInfoStatus::idle;
    std::optional<Failure> failure;
    std::optional<PatientProfile> updated;

    // The status is always given; clearFailure drops the failure, else a
    // given one replaces it; a given profile replaces the kept one.
    EditPatientBasicInfoState copyWith(EditBasicInfoStatus status, bool clearFailure = false,
                                       std::optional<Failure> failure = std::nullopt,
                                       std::optional<PatientProfile> updated = std::nullopt) const;
    friend bool operator==(const EditPatientBasicInfoState& a, const EditPatientBasicInfoState& b);
};

// Saves the changed basic fields of one patient; one per opening of the form.
class EditPatientBasicInfoCubit : public Cubit<EditPatientBasicInfoState> {
public:
    explicit EditPatientBasicInfoCubit(std::shared_ptr<UpdatePatientBasicInfoUseCase> update);

    // Only the given fields change; the phone in E.164 form.
    QCoro::Task<> submit(std::optional<QString> fullName, std::optional<QString> gender, qint64 patientId,
                         std::optional<QString> phone);
    void clearError();

private:
    std::shared_ptr<UpdatePatientBasicInfoUseCase> update_;
};

} // namespace orv
