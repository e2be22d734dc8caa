#pragma once
#include "features/clinic_members/domain/repositories/clinic_members_repository.h"
#include "features/clinic_members/presentation/state/clinic_members_event.h"
#include "features/clinic_members/presentation/state/clinic_members_state.h"

#include "core/bloc/bloc.h"

#include <memory>
#include <optional>

namespace orv {

// The staff page's state: the roster, then at most one write at a time. A
// write asked for while another is in flight, or outside the loaded state,
// is dropped. Each outcome patches the roster of the state the write started
// from, not whatever is current when the answer comes.
class ClinicMembersBloc : public Bloc<ClinicMembersEvent, ClinicMembersState> {
    Q_OBJECT
public:
    explicit ClinicMembersBloc(std::shared_ptr<ClinicMembersRepository> repository, QObject* parent = nullptr);

private:
    QCoro::Task<> onLoad(Emitter emit);
    QCoro::Task<> onAdd(ClinicMembersAddRequested event, Emitter emit);
    QCoro::Task<> onRoleChange(ClinicMembersRoleChangeRequested event, Emitter emit);
    QCoro::Task<> onRemove(ClinicMembersRemoveRequested event, Emitter emit);
    void onNoticeConsumed(Emitter emit);

    // The loaded state when no write is in flight.
    std::optional<ClinicMembersLoaded> idleSnapshot() const;

    std::shared_ptr<ClinicMembersRepository> repository_;
};

} // namespace orv
