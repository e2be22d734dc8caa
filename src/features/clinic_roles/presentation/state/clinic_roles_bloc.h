#pragma once
#include "features/clinic_roles/domain/repositories/clinic_roles_repository.h"
#include "features/clinic_roles/presentation/state/clinic_roles_event.h"
#include "features/clinic_roles/presentation/state/clinic_roles_state.h"

#include "core/bloc/bloc.h"

#include <functional>
#include <memory>

namespace orv {

// The roles page's state: loads the document, then one write at a time; a
// write asked for while another is in flight is dropped, not queued. A failed
// write keeps the document it started from and reports the failure once.
class ClinicRolesBloc : public Bloc<ClinicRolesEvent, ClinicRolesState> {
    Q_OBJECT
public:
    explicit ClinicRolesBloc(std::shared_ptr<ClinicRolesRepository> repository, QObject* parent = nullptr);

private:
    using Write = std::function<QCoro::Task<Result<ClinicRolesData>>(ClinicRolesRepository&)>;

    QCoro::Task<> onLoad(Emitter emit);
    QCoro::Task<> onWrite(Emitter emit, Write write);
    void onDismiss(Emitter emit);

    std::shared_ptr<ClinicRolesRepository> repository_;
};

} // namespace orv
