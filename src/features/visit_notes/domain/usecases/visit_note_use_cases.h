/*
 * Gives the presentation layer one small class per note operation. Each call() starts the
 * repository operation and passes its task to keepAlive in the shared base, which waits for it and
 * returns the result unchanged.
 */
#pragma once
#include "features/visit_notes/domain/repositories/visit_note_repository.h"

#include <memory>

namespace orv {

// Each use case forwards to one repository operation and keeps the
// repository alive until the answer is in.
class VisitNoteUseCase {
public:
    explicit VisitNoteUseCase(std::shared_ptr<VisitNoteRepository> repository) : repository_(std::move(repository)) {}

protected:
    // Static and handed its own pointer, so the running coroutine never touches the use case,
    // which may be destroyed during the wait.
    template <typename T>
    static QCoro::Task<Result<T>> keepAlive(std::shared_ptr<VisitNoteRepository> repository,
                                            QCoro::Task<Result<T>> call)
    {
        auto result = co_await std::move(call);
        // The result is already in a local by now, so letting the repository go cannot affect it.
        repository.reset();
        co_return result;
    }

    std::shared_ptr<VisitNoteRepository> repository_;
};

class GetVisitNotesUseCase : public VisitNoteUseCase {
public:
    using VisitNoteUseCase::VisitNoteUseCase;
    QCoro::Task<Result<QList<VisitNote>>> call(qint64 patientId, qint64 visitId)
    {
        // repository_ is copied, not moved. C++ does not fix the order in which the two arguments
        // are evaluated, and a move could empty the pointer before the call goes through it.
        return keepAlive(repository_, repository_->listNotes(patientId, visitId));
    }
};

class CreateVisitNoteUseCase : public VisitNoteUseCase {
public:
    using VisitNoteUseCase::VisitNoteUseCase;
    QCoro::Task<Result<VisitNote>> call(QString body, qint64 patientId, qint64 visitId)
    {
        return keepAlive(repository_, repository_->createNote(std::move(body), patientId, visitId));
    }
};

class EditVisitNoteUseCase : public VisitNoteUseCase {
public:
    using VisitNoteUseCase::VisitNoteUseCase;
    QCoro::Task<Result<VisitNote>> call(QString body, qint64 noteId, qint64 patientId, qint64 visitId)
    {
        return keepAlive(repository_, repository_->editNote(std::move(body), noteId, patientId, visitId));
    }
};

class DeleteVisitNoteUseCase : public VisitNoteUseCase {
public:
    using VisitNoteUseCase::VisitNoteUseCase;
    QCoro::Task<Result<void>> call(qint64 noteId, qint64 patientId, qint64 visitId)
    {
        return keepAlive(repository_, repository_->deleteNote(noteId, patientId, visitId));
    }
};

} // namespace orv
