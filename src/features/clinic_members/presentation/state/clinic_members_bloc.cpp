/*
 * Turns the staff page's events into states. A load passes through a loading state and ends in the
 * roster, a forbidden state or an error. The add, role change and remove handlers share one shape:
 * take an idle snapshot, emit a busy copy of it, await the repository, then emit a second copy
 * patched with the answer or the error. The snapshot is the handler's own copy, so it stays valid
 * while the coroutine is suspended.
 */
#include "features/clinic_members/presentation/state/clinic_members_bloc.h"

namespace orv {

namespace {
const QString kPermissionDenied = QStringLiteral("PERMISSION_DENIED");

ClinicMembersState loaded(ClinicMembersLoaded s) { return ClinicMembersState{std::move(s)}; }
} // namespace

ClinicMembersBloc::ClinicMembersBloc(std::shared_ptr<ClinicMembersRepository> repository, QObject* parent)
    : Bloc(ClinicMembersState{ClinicMembersInitial{}}, parent), repository_(std::move(repository))
{
    on<ClinicMembersLoadRequested>([this](const ClinicMembersLoadRequested&, Emitter em) { return onLoad(em); });
    on<ClinicMembersAddRequested>([this](const ClinicMembersAddRequested& e, Emitter em) { return onAdd(e, em); });
    on<ClinicMembersRoleChangeRequested>(
        [this](const ClinicMembersRoleChangeRequested& e, Emitter em) { return onRoleChange(e, em); });
    on<ClinicMembersRemoveRequested>(
        [this](const ClinicMembersRemoveRequested& e, Emitter em) { return onRemove(e, em); });
    onSync<ClinicMembersNoticeConsumed>(
        [this](const ClinicMembersNoticeConsumed&, Emitter em) { onNoticeConsumed(em); });
}

// Returns a copy, not a pointer, because each caller goes on to emit, which replaces the state it
// was read from. On an empty result the callers stop without emitting anything.
std::optional<ClinicMembersLoaded> ClinicMembersBloc::idleSnapshot() const
{
    const auto* current = std::get_if<ClinicMembersLoaded>(&state());
    if (!current || current->writing())
        return std::nullopt;
    return *current;
}

QCoro::Task<> ClinicMembersBloc::onLoad(Emitter emit)
{
    emit(ClinicMembersState{ClinicMembersLoading{}});
    // The local shared_ptr keeps the repository alive across the await even if this object goes
    // first; the write handlers do the same.
    auto repository = repository_;
    auto result = co_await repository->getRoster();
    if (emit.isDone())
        co_return;
    if (!result) {
        // Only this code gets the forbidden state, which carries no failure; other errors reach
        // the page with theirs.
        if (result.error().code == kPermissionDenied)
            emit(ClinicMembersState{ClinicMembersForbidden{}});
        else
            emit(ClinicMembersState{ClinicMembersError{result.error()}});
        co_return;
    }
    emit(loaded(ClinicMembersLoaded{.roster = std::move(*result)}));
}

QCoro::Task<> ClinicMembersBloc::onAdd(ClinicMembersAddRequested event, Emitter emit)
{
    auto snapshot = idleSnapshot();
    if (!snapshot)
        co_return;
    // Emitted before the await, so that a second write arriving meanwhile finds writing() true and
    // is dropped.
    ClinicMembersLoaded busy = *snapshot;
    busy.adding = true;
    busy.mutationError.reset();
    emit(loaded(std::move(busy)));

    auto repository = repository_;
    auto result = co_await repository->addMember(event.fullName, event.phone, event.roleId);
    if (emit.isDone())
        co_return;
    ClinicMembersLoaded next = *snapshot;
    next.adding = false;
    if (result) {
        // The member is copied out before the whole result is moved on the next line; the other
        // order would read a moved-from object. A roster of 3 becomes 4, with the new member last.
        next.roster.members.append(result->member);
        next.addResult = std::move(*result);
    } else {
        next.mutationError = result.error();
    }
    emit(loaded(std::move(next)));
}

QCoro::Task<> ClinicMembersBloc::onRoleChange(ClinicMembersRoleChangeRequested event, Emitter emit)
{
    auto snapshot = idleSnapshot();
    if (!snapshot)
        co_return;
    ClinicMembersLoaded busy = *snapshot;
    busy.busyUserId = event.userId;
    busy.mutationError.reset();
    emit(loaded(std::move(busy)));

    auto repository = repository_;
    auto result = co_await repository->changeRole(event.userId, event.roleId);
    if (emit.isDone())
        co_return;
    ClinicMembersLoaded next = *snapshot;
    next.busyUserId.reset();
    if (result) {
        // The entry is replaced in place, so the roster keeps its order. If no entry has the
        // returned id the roster stays as it was, but the name is still announced.
        for (auto& member : next.roster.members) {
            if (member.userId == result->userId)
                member = *result;
        }
        next.roleChangedName = result->fullName;
    } else {
        next.mutationError = result.error();
    }
    emit(loaded(std::move(next)));
}

QCoro::Task<> ClinicMembersBloc::onRemove(ClinicMembersRemoveRequested event, Emitter emit)
{
    auto snapshot = idleSnapshot();
    if (!snapshot)
        co_return;
    // Looked up before the request because the answer is not used for the name. An id missing from
    // the roster leaves this empty, yet the removal is still sent.
    std::optional<QString> name;
    for (const auto& member : snapshot->roster.members) {
        if (member.userId == event.userId) {
            name = member.fullName;
            break;
        }
    }
    ClinicMembersLoaded busy = *snapshot;
    busy.busyUserId = event.userId;
    busy.mutationError.reset();
    emit(loaded(std::move(busy)));

    auto repository = repository_;
    auto result = co_await repository->removeMember(event.userId);
    if (emit.isDone())
        co_return;
    ClinicMembersLoaded next = *snapshot;
    next.busyUserId.reset();
    if (result) {
        next.roster.members.removeIf([&](const ClinicMember& m) { return m.userId == event.userId; });
        next.removedName = name;
    } else {
        next.mutationError = result.error();
    }
    emit(loaded(std::move(next)));
}

void ClinicMembersBloc::onNoticeConsumed(Emitter emit)
{
    const auto* current = std::get_if<ClinicMembersLoaded>(&state());
    if (!current)
        return;
    // Copying the current state carries adding and busyUserId over, so clearing notices does not
    // end a write in flight.
    ClinicMembersLoaded next = *current;
    next.mutationError.reset();
    next.addResult.reset();
    next.roleChangedName.reset();
    next.removedName.reset();
    emit(loaded(std::move(next)));
}

} // namespace orv
