#pragma once
#include "features/patients/domain/entities/patient.h"

#include "core/error/result.h"

#include <QCoroTask>
#include <QList>

namespace orv {

// The notes of one visit in the selected clinic. Without a clinic every
// operation fails with "NO_CLINIC_SELECTED" and sends nothing.
class VisitNoteRepository {
public:
    virtual ~VisitNoteRepository() = default;
    // In the service's order.
    virtual QCoro::Task<Result<QList<VisitNote>>> listNotes(qint64 patientId, qint64 visitId) = 0;
    virtual QCoro::Task<Result<VisitNote>> createNote(QString body, qint64 patientId, qint64 visitId) = 0;
    virtual QCoro::Task<Result<VisitNote>> editNote(QString body, qint64 noteId, qint64 patientId, qint64 visitId) = 0;
    virtual QCoro::Task<Result<void>> deleteNote(qint64 noteId, qint64 patientId, qint64 visitId) = 0;
};

} // namespace orv
