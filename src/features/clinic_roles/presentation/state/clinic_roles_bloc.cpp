/*
 * Turns role events into states of the bloc, with every repository call awaited in a coroutine.
 * Create, update and delete differ only in the call they hand to onWrite, which does the shared
 * work around it. The current state doubles as the lock: a write starts only from a loaded state
 * that isn't busy. Each successful call returns a whole document, which replaces the one held.
 */
#include "features/clinic_roles/presentation/state/clinic_roles_bloc.h"

namespace orv {

namespace {
const QString kPermissionDenied = QStringLiteral("PERMISSION_DENIED");
} // namespace

ClinicRolesBloc::ClinicRolesBloc(std::shared_ptr<ClinicRolesRepository> repository, QObject* parent)
    : Bloc(ClinicRolesState{ClinicRolesInitial{}}, parent), repository_(std::move(repository))
{
    on<ClinicRolesLoadRequested>([this](const ClinicRolesLoadRequested&, Emitter em) { return onLoad(em); });
    on<ClinicRolesCreateRequested>([this](const ClinicRolesCreateRequested& e, Emitter em) {
        // The lambda copies the event, so the call doesn't depend on how long the handler's
        // reference stays valid.
        return onWrite(em, [e](ClinicRolesRepository& r) { return r.createRole(e.nameAr, e.nameEn, e.permissions); });
    });
    on<ClinicRolesUpdateRequested>([this](const ClinicRolesUpdateRequested& e, Emitter em) {
        return onWrite(em, [e](ClinicRolesRepository& r) {
            return r.updateRole(e.roleId, e.nameAr, e.nameEn, e.permissions);
        });
    });
    on<ClinicRolesDeleteRequested>([this](const ClinicRolesDeleteRequested& e, Emitter em) {
        return onWrite(em, [e](ClinicRolesRepository& r) { return r.deleteRole(e.roleId); });
    });
    onSync<ClinicRolesMutationErrorDismissed>(
        [this](const ClinicRolesMutationErrorDismissed&, Emitter em) { onDismiss(em); });
}

QCoro::Task<> ClinicRolesBloc::onLoad(Emitter emit)
{
    emit(ClinicRolesState{ClinicRolesLoading{}});
    // The local copy keeps the repository alive across the wait, whatever happens to the bloc.
    auto repository = repository_;
    auto result = co_await repository->getRoles();
    if (emit.isDone())
        co_return;
    if (!result) {
        if (result.error().code == kPermissionDenied)
            emit(ClinicRolesState{ClinicRolesForbidden{}});
        else
            emit(ClinicRolesState{ClinicRolesError{result.error()}});
        co_return;
    }
    emit(ClinicRolesState{ClinicRolesLoaded{std::make_shared<const ClinicRolesData>(std::move(*result))}});
}

QCoro::Task<> ClinicRolesBloc::onWrite(Emitter emit, Write write)
{
    // The check and the busy state come before the first wait, so a second
    // write meanwhile finds it busy.
    const auto* current = std::get_if<ClinicRolesLoaded>(&state());
    if (!current || current->busy)
        co_return;
    // Copied before the emit, which replaces the state `current` points into.
    const std::shared_ptr<const ClinicRolesData> before = current->data;
    emit(ClinicRolesState{ClinicRolesLoaded{before, true, std::nullopt}});

    auto repository = repository_;
    auto result = co_await write(*repository);
    if (emit.isDone())
        co_return;
    if (!result) {
        // The same document pointer goes back, so a listener that compares pointers can tell this
        // from a success.
        emit(ClinicRolesState{ClinicRolesLoaded{before, false, result.error()}});
        co_return;
    }
    // A new object with busy back to false is what RoleEditor takes as a successful write.
    emit(ClinicRolesState{ClinicRolesLoaded{std::make_shared<const ClinicRolesData>(std::move(*result))}});
}

void ClinicRolesBloc::onDismiss(Emitter emit)
{
    const auto* current = std::get_if<ClinicRolesLoaded>(&state());
    if (!current)
        return;
    // Busy is carried over, so a dismissal during a write doesn't let a second one start.
    emit(ClinicRolesState{ClinicRolesLoaded{current->data, current->busy, std::nullopt}});
}

} // namespace orv
