#pragma once
#include "features/visit_notes/domain/usecases/visit_note_use_cases.h"
#include "features/visit_notes/presentation/entry/visit_notes_event.h"
#include "features/visit_notes/presentation/entry/visit_notes_state.h"

#include "core/bloc/bloc.h"

#include <memory>

namespace orv {

// The note of one visit page: bound to a patient, a visit and the signed-in
// doctor, it loads the visit's first note and creates, edits and deletes it.
// Handlers run concurrently; every request belongs to the binding it was
// sent under, and an answer of an older binding changes nothing.
class VisitNotesBloc : public Bloc<VisitNotesEvent, VisitNotesState> {
    Q_OBJECT
public:
    VisitNotesBloc(std::shared_ptr<GetVisitNotesUseCase> getNotes, std::shared_ptr<CreateVisitNoteUseCase> createNote,
                   std::shared_ptr<EditVisitNoteUseCase> editNote, std::shared_ptr<DeleteVisitNoteUseCase> deleteNote,
                   QObject* parent = nullptr);

private:
    QCoro::Task<> onBound(VisitNotesBound event, Emitter emit);
    QCoro::Task<> load(Emitter emit, qint64 patientId, qint64 visitId);
    QCoro::Task<> onRefreshed(Emitter emit);
    QCoro::Task<> onCreated(QString body, Emitter emit);
    QCoro::Task<> onEdited(QString body, Emitter emit);
    QCoro::Task<> onDeleted(Emitter emit);
    QCoro::Task<> mutate(Emitter emit, VisitNoteOp op, QCoro::Task<Result<VisitNote>> call);

    std::shared_ptr<GetVisitNotesUseCase> getNotes_;
    std::shared_ptr<CreateVisitNoteUseCase> createNote_;
    std::shared_ptr<EditVisitNoteUseCase> editNote_;
    std::shared_ptr<DeleteVisitNoteUseCase> deleteNote_;
    // Raised by every binding that changes something.
    quint64 binding_ = 0;
};

} // namespace orv
