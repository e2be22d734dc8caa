#pragma once
#include "features/patients/domain/wire/patient_models.h"

#include "core/network/http_types.h"

#include <QCoroTask>
#include <QList>

#include <expected>

namespace orv {

class HttpClient;

template <typename T>
using NoteAnswer = std::expected<T, HttpError>;

// The answer of a delete. Not std::monostate: a task's result slot holds a
// variant that starts with monostate, and would take it for "no result".
struct NoteRemoved {};

// A visit's notes over REST. A transport error comes back as the error; an
// answer of the wrong shape throws JsonFormatError.
class VisitNoteRemoteDataSource {
public:
    virtual ~VisitNoteRemoteDataSource() = default;
    virtual QCoro::Task<NoteAnswer<QList<VisitNoteModel>>> list(qint64 clinicId, qint64 patientId, qint64 visitId) = 0;
    virtual QCoro::Task<NoteAnswer<VisitNoteModel>> create(QString body, qint64 clinicId, qint64 patientId,
                                                           qint64 visitId) = 0;
    virtual QCoro::Task<NoteAnswer<VisitNoteModel>> edit(QString body, qint64 clinicId, qint64 noteId,
                                                         qint64 patientId, qint64 visitId) = 0;
    // The answer's body is not read.
    virtual QCoro::Task<NoteAnswer<NoteRemoved>> remove(qint64 clinicId, qint64 noteId, qint64 patientId,
                                                           qint64 visitId) = 0;
};

class VisitNoteRemoteDataSourceImpl final : public VisitNoteRemoteDataSource {
public:
    explicit VisitNoteRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}

    QCoro::Task<NoteAnswer<QList<VisitNoteModel>>> list(qint64 clinicId, qint64 patientId, qint64 visitId) override;
    QCoro::Task<NoteAnswer<VisitNoteModel>> create(QString body, qint64 clinicId, qint64 patientId,
                                                   qint64 visitId) override;
    QCoro::Task<NoteAnswer<VisitNoteModel>> edit(QString body, qint64 clinicId, qint64 noteId, qint64 patientId,
                                                 qint64 visitId) override;
    QCoro::Task<NoteAnswer<NoteRemoved>> remove(qint64 clinicId, qint64 noteId, qint64 patientId,
                                                   qint64 visitId) override;

private:
    HttpClient* http_;
};

} // namespace orv
