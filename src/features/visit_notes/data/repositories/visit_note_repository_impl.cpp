/*
 * Runs the visit note operations for the selected clinic. Each method reads the clinic id, wraps
 * the remote call in a lambda that takes the id as its parameter, and gives both to
 * guardClinicRequest, whose Result becomes the answer. Wire models turn into entities inside that
 * lambda, through mapped() or the loop in listNotes.
 */
#include "features/visit_notes/data/repositories/visit_note_repository_impl.h"

#include "features/patients/domain/wire/patient_mappers.h"

#include "core/error/clinic_request_guard.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

// Each request holds the source it is sent through, so the repository may go
// before the answer comes. Mapping runs inside the guard: a time that does
// not parse is a malformed answer like any other.

namespace {

// Takes the task by value, so this coroutine's frame owns it during the wait. Create and edit
// share it because both answer with a single model.
QCoro::Task<NoteAnswer<VisitNote>> mapped(QCoro::Task<NoteAnswer<VisitNoteModel>> call)
{
    auto answer = co_await std::move(call);
    if (!answer)
        co_return std::unexpected(answer.error());
    co_return VisitNoteModelMapper::toEntity(*answer);
}

} // namespace

QCoro::Task<Result<QList<VisitNote>>> VisitNoteRepositoryImpl::listNotes(qint64 patientId, qint64 visitId)
{
    const auto clinic = preferences_->getClinicId();
    // Captures live in the lambda object and not in the coroutine frame. They are read before the
    // wait; after it the body uses just its own locals.
    auto request = [remote = remote_, patientId, visitId](qint64 id) -> QCoro::Task<NoteAnswer<QList<VisitNote>>> {
        auto answer = co_await remote->list(id, patientId, visitId);
        if (!answer)
            co_return std::unexpected(answer.error());
        QList<VisitNote> notes;
        for (const auto& model : *answer)
            notes << VisitNoteModelMapper::toEntity(model);
        co_return notes;
    };
    co_return co_await guardClinicRequest<QList<VisitNote>>(clinic, std::move(request));
}

QCoro::Task<Result<VisitNote>> VisitNoteRepositoryImpl::createNote(QString body, qint64 patientId, qint64 visitId)
{
    const auto clinic = preferences_->getClinicId();
    // The captured body is const inside the lambda, so each run passes on a copy and leaves the
    // capture intact.
    auto request = [remote = remote_, body, patientId, visitId](qint64 id) {
        return mapped(remote->create(body, id, patientId, visitId));
    };
    co_return co_await guardClinicRequest<VisitNote>(clinic, std::move(request));
}

QCoro::Task<Result<VisitNote>> VisitNoteRepositoryImpl::editNote(QString body, qint64 noteId, qint64 patientId,
                                                                 qint64 visitId)
{
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_, body, noteId, patientId, visitId](qint64 id) {
        return mapped(remote->edit(body, id, noteId, patientId, visitId));
    };
    co_return co_await guardClinicRequest<VisitNote>(clinic, std::move(request));
}

QCoro::Task<Result<void>> VisitNoteRepositoryImpl::deleteNote(qint64 noteId, qint64 patientId, qint64 visitId)
{
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_, noteId, patientId, visitId](qint64 id) {
        return remote->remove(id, noteId, patientId, visitId);
    };
    // A successful delete carries an empty tag, which is dropped here: the caller gets
    // Result<void>, or the same error.
    const auto result = co_await guardClinicRequest<NoteRemoved>(clinic, std::move(request));
    if (!result)
        co_return fail(result.error());
    co_return Result<void>{};
}

} // namespace orv
