#pragma once
#include "features/active_visit/presentation/state/visits_table/visits_table_state.h"

#include "core/bloc/state_holder.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace orv {

class GetVisitsTableUseCase;

// The patient's visits as one table for the previous-visits sheet. An answer
// that arrives after the close is dropped.
class VisitsTableCubit final : public Cubit<VisitsTableState> {
    Q_OBJECT
public:
    explicit VisitsTableCubit(std::shared_ptr<GetVisitsTableUseCase> getTable, QObject* parent = nullptr);
    ~VisitsTableCubit() override;

    QCoro::Task<> load(qint64 patientId);
    // Loads the patient of the last load again; nothing before a first load.
    QCoro::Task<> retry();
    std::optional<qint64> patientId() const { return patientId_; }

private:
    std::shared_ptr<GetVisitsTableUseCase> getTable_;
    std::optional<qint64> patientId_;
};

} // namespace orv
