/*
 * Handles the events of the visit note page and emits the states that follow from them. Bound and
 * refreshed events go through load(), created and edited ones through mutate(), and a delete runs
 * in its own handler. Each of these notes binding_ before it waits and compares it afterwards, so
 * an answer for an earlier visit or doctor is dropped. State changes are built with copyWith,
 * where value() sets a field and none() clears it.
 */
#include "features/visit_notes/presentation/entry/visit_notes_bloc.h"

namespace orv {

namespace {
// Wraps a new value in the function that a change field expects.
template <typename T>
auto value(T v)
{
    return [v]() -> std::optional<T> { return v; };
}
// Being the more specialised overload, this one is chosen for an optional and avoids an optional
// inside an optional. An absent argument gives a function that clears the field.
template <typename T>
auto value(std::optional<T> v)
{
    return [v]() -> std::optional<T> { return v; };
}
// Clears a field. Leaving the field out of the changes would keep its old value instead.
template <typename T>
auto none()
{
    return []() -> std::optional<T> { return std::nullopt; };
}
} // namespace

VisitNotesBloc::VisitNotesBloc(std::shared_ptr<GetVisitNotesUseCase> getNotes,
                               std::shared_ptr<CreateVisitNoteUseCase> createNote,
                               std::shared_ptr<EditVisitNoteUseCase> editNote,
                               std::shared_ptr<DeleteVisitNoteUseCase> deleteNote, QObject* parent)
    : Bloc(VisitNotesState{}, parent), getNotes_(std::move(getNotes)), createNote_(std::move(createNote)),
      editNote_(std::move(editNote)), deleteNote_(std::move(deleteNote))
{
    on<VisitNotesBound>([this](const VisitNotesBound& e, Emitter em) { return onBound(e, em); });
    on<VisitNotesRefreshed>([this](const VisitNotesRefreshed&, Emitter em) { return onRefreshed(em); });
    on<VisitNotesCreated>([this](const VisitNotesCreated& e, Emitter em) { return onCreated(e.body, em); });
    on<VisitNotesEdited>([this](const VisitNotesEdited& e, Emitter em) { return onEdited(e.body, em); });
    on<VisitNotesDeleted>([this](const VisitNotesDeleted&, Emitter em) { return onDeleted(em); });
    // The three action fields are reset together; the note and the load status stay as they are.
    // Designated initializers must follow the order in which the fields are declared.
    onSync<VisitNotesActionStatusReset>([](const VisitNotesActionStatusReset&, Emitter em) {
        em(em.state().copyWith({.actionStatus = VisitNoteActionStatus::idle,
                                .lastOp = none<VisitNoteOp>(),
                                .actionError = none<Failure>()}));
    });
}

QCoro::Task<> VisitNotesBloc::onBound(VisitNotesBound e, Emitter emit)
{
    const VisitNotesState& s = state();
    // An absent patientId never equals a plain number, so the first binding gets past this check
    // even for patient 0.
    if (s.patientId == e.patientId && s.visitId == e.visitId && s.currentDoctorId == e.currentDoctorId)
        co_return;
    // Raised before any emit or wait. A load that noted binding 1 finds 2 after this line and
    // drops its answer.
    ++binding_;
    // A change of doctor alone keeps the held note on screen, yet it still counts as a new binding
    // and loads again.
    const bool otherVisit = s.patientId != e.patientId || s.visitId != e.visitId;
    VisitNotesStateChanges changes{.patientId = e.patientId,
                                   .visitId = value(e.visitId),
                                   .currentDoctorId = value(e.currentDoctorId)};
    // The held note belongs to the visit it was loaded for: under another
    // visit it would be shown, and could be edited, as this visit's note.
    if (otherVisit)
        changes.note = none<VisitNote>();
    // An action of the old binding never reports; it must not keep the
    // editor busy either.
    if (s.actionStatus == VisitNoteActionStatus::inProgress) {
        changes.actionStatus = VisitNoteActionStatus::idle;
        changes.lastOp = none<VisitNoteOp>();
        changes.actionError = none<Failure>();
    }
    emit(s.copyWith(changes));
    if (!e.visitId) {
        // Nothing is sent without a visit. The status returns to initial because a load of the old
        // binding, now dropped, would otherwise leave it at loading.
        emit(state().copyWith({.loadStatus = VisitNoteLoadStatus::initial, .note = none<VisitNote>()}));
        co_return;
    }
    co_await load(emit, e.patientId, *e.visitId);
}

QCoro::Task<> VisitNotesBloc::load(Emitter emit, qint64 patientId, qint64 visitId)
{
    const quint64 binding = binding_;
    emit(state().copyWith({.loadStatus = VisitNoteLoadStatus::loading, .loadError = none<Failure>()}));
    // The local copy keeps the use case alive across the wait, whatever happens to the member.
    auto useCase = getNotes_;
    auto result = co_await useCase->call(patientId, visitId);
    // When the emitter is done, the short circuit returns without reading binding_.
    if (emit.isDone() || binding != binding_)
        co_return;
    if (!result) {
        // The note is left out of the changes, so a failed reload keeps the one already held.
        emit(state().copyWith({.loadStatus = VisitNoteLoadStatus::failure, .loadError = value(result.error())}));
        co_return;
    }
    // Of the visit's notes just the first in the service's order is held. An empty list leaves
    // this absent, and value(first) then clears the note.
    std::optional<VisitNote> first;
    if (!result->isEmpty())
        first = result->first();
    emit(state().copyWith({.loadStatus = VisitNoteLoadStatus::success, .note = value(first)}));
}

QCoro::Task<> VisitNotesBloc::onRefreshed(Emitter emit)
{
    const VisitNotesState& s = state();
    // A refresh that comes before a visit is bound does nothing.
    if (!s.patientId || !s.visitId)
        co_return;
    co_await load(emit, *s.patientId, *s.visitId);
}

QCoro::Task<> VisitNotesBloc::onCreated(QString body, Emitter emit)
{
    const VisitNotesState& s = state();
    if (!s.patientId || !s.visitId)
        co_return;
    auto useCase = createNote_;
    // The ids are read from s here, before mutate() emits a new state.
    auto call = useCase->call(std::move(body), *s.patientId, *s.visitId);
    co_await mutate(emit, VisitNoteOp::create, std::move(call));
}

QCoro::Task<> VisitNotesBloc::onEdited(QString body, Emitter emit)
{
    const VisitNotesState& s = state();
    // Ownership is tested when the event is handled, whatever the page offered. It also guarantees
    // that s.note holds a value below.
    if (!s.patientId || !s.visitId || !s.isOwnNote())
        co_return;
    auto useCase = editNote_;
    auto call = useCase->call(std::move(body), s.note->id, *s.patientId, *s.visitId);
    co_await mutate(emit, VisitNoteOp::edit, std::move(call));
}

// Create and edit share this path because both answer with the full note, which replaces the held
// one. On failure the note and lastOp stay, so listeners can still tell which operation failed.
QCoro::Task<> VisitNotesBloc::mutate(Emitter emit, VisitNoteOp op, QCoro::Task<Result<VisitNote>> call)
{
    // The call has run up to its first wait; the in-progress state still
    // comes before any answer can.
    const quint64 binding = binding_;
    emit(state().copyWith({.actionStatus = VisitNoteActionStatus::inProgress,
                           .lastOp = value(op),
                           .actionError = none<Failure>()}));
    auto result = co_await std::move(call);
    if (emit.isDone() || binding != binding_)
        co_return;
    if (!result) {
        emit(state().copyWith({.actionStatus = VisitNoteActionStatus::error, .actionError = value(result.error())}));
        co_return;
    }
    emit(state().copyWith({.actionStatus = VisitNoteActionStatus::success, .note = value(*result)}));
}

QCoro::Task<> VisitNotesBloc::onDeleted(Emitter emit)
{
    const VisitNotesState& s = state();
    if (!s.patientId || !s.visitId || !s.isOwnNote())
        co_return;
    const quint64 binding = binding_;
    // The ids are copied out before the emit, so nothing after it depends on s.
    const qint64 noteId = s.note->id, patientId = *s.patientId, visitId = *s.visitId;
    emit(s.copyWith({.actionStatus = VisitNoteActionStatus::inProgress,
                     .lastOp = value(VisitNoteOp::remove),
                     .actionError = none<Failure>()}));
    auto useCase = deleteNote_;
    auto result = co_await useCase->call(noteId, patientId, visitId);
    if (emit.isDone() || binding != binding_)
        co_return;
    if (!result) {
        emit(state().copyWith({.actionStatus = VisitNoteActionStatus::error, .actionError = value(result.error())}));
        co_return;
    }
    // With the note cleared, isOwnNote() is false, and a second delete or an edit returns early.
    emit(state().copyWith({.actionStatus = VisitNoteActionStatus::success, .note = none<VisitNote>()}));
}

} // namespace orv
