/*
 * Declares the note repository that joins a remote source with the clinic preferences, both held
 * by shared ownership; the clinic id comes from the preferences on each call and is not a
 * parameter.
 */
#pragma once
#include "features/visit_notes/data/datasources/visit_note_remote_data_source.h"
#include "features/visit_notes/domain/repositories/visit_note_repository.h"

#include <memory>

namespace orv {

// A declaration is enough because shared_ptr can hold an incomplete type; the .cpp includes the
// service's header before calling it.
class ClinicPreferencesService;

class VisitNoteRepositoryImpl final : public VisitNoteRepository {
public:
    VisitNoteRepositoryImpl(std::shared_ptr<VisitNoteRemoteDataSource> remote,
                            std::shared_ptr<ClinicPreferencesService> preferences)
        : remote_(std::move(remote)), preferences_(std::move(preferences)) {}

    QCoro::Task<Result<QList<VisitNote>>> listNotes(qint64 patientId, qint64 visitId) override;
    QCoro::Task<Result<VisitNote>> createNote(QString body, qint64 patientId, qint64 visitId) override;
    QCoro::Task<Result<VisitNote>> editNote(QString body, qint64 noteId, qint64 patientId, qint64 visitId) override;
    QCoro::Task<Result<void>> deleteNote(qint64 noteId, qint64 patientId, qint64 visitId) override;

private:
    std::shared_ptr<VisitNoteRemoteDataSource> remote_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
};

} // namespace orv
