/*
 * Sends the four visit note requests over HTTP and turns the answers into models. Each method
 * builds its path, awaits the client and returns either the parsed result or the client's error
 * unchanged, so callers check one expected value instead of catching exceptions.
 */
#include "features/visit_notes/data/datasources/visit_note_remote_data_source.h"

#include "core/json/json_view.h"
#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"

namespace orv {

namespace {

// Shared by create and edit, which both expect a single note in the answer. A failed request
// returns before any parsing; otherwise fromJson() decides the outcome.
NoteAnswer<VisitNoteModel> oneNote(const HttpResult& answer)
{
    if (!answer)
        return std::unexpected(answer.error());
    return VisitNoteModel::fromJson(JsonView(answer->data));
}

RequestBody noteBody(const QString& body) { return Json{{"body", toStd(body)}}; }

} // namespace

QCoro::Task<NoteAnswer<QList<VisitNoteModel>>> VisitNoteRemoteDataSourceImpl::list(qint64 clinicId, qint64 patientId,
                                                                                    qint64 visitId)
{
    QString path = ApiEndpoints::visitNotes(clinicId, patientId, visitId);
    const HttpResult answer = co_await http_->get(std::move(path));
    if (!answer)
        co_return std::unexpected(answer.error());
    // Not an array, or an element that is not an object, fails the whole list.
    co_return modelsFromJsonList<VisitNoteModel>(JsonView(answer->data));
}

QCoro::Task<NoteAnswer<VisitNoteModel>> VisitNoteRemoteDataSourceImpl::create(QString body, qint64 clinicId,
                                                                              qint64 patientId, qint64 visitId)
{
    QString path = ApiEndpoints::visitNotes(clinicId, patientId, visitId);
    RequestBody payload = noteBody(body);
    co_return oneNote(co_await http_->post(std::move(path), std::move(payload)));
}

QCoro::Task<NoteAnswer<VisitNoteModel>> VisitNoteRemoteDataSourceImpl::edit(QString body, qint64 clinicId,
                                                                            qint64 noteId, qint64 patientId,
                                                                            qint64 visitId)
{
    // The endpoint takes the note's id last, while this method takes it before the patient's. All
    // are qint64, so swapped arguments would still compile.
    QString path = ApiEndpoints::visitNote(clinicId, patientId, visitId, noteId);
    RequestBody payload = noteBody(body);
    co_return oneNote(co_await http_->patch(std::move(path), std::move(payload)));
}

QCoro::Task<NoteAnswer<NoteRemoved>> VisitNoteRemoteDataSourceImpl::remove(qint64 clinicId, qint64 noteId,
                                                                              qint64 patientId, qint64 visitId)
{
    QString path = ApiEndpoints::visitNote(clinicId, patientId, visitId, noteId);
    const HttpResult answer = co_await http_->del(std::move(path));
    if (!answer)
        co_return std::unexpected(answer.error());
    // The answer's data is not read: a request without an error is enough to count as removed.
    co_return NoteRemoved{};
}

} // namespace orv
