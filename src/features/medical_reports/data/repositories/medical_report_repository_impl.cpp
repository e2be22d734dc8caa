/*
 * Carries out the report and template calls of the domain layer against the remote data sources.
 * Each method packs its arguments into a request lambda that still lacks the clinic id, and hands
 * it to guardClinicRequest with the preferences' getClinicId() call; the guard supplies the id as
 * `c`. What comes back is either a failure, passed on with its error unchanged, or a model that is
 * mapped to its entity. The objects hold no state between calls.
 */
#include "features/medical_reports/data/repositories/medical_report_repository_impl.h"

#include "core/error/clinic_request_guard.h"
#include "core/l10n/digit_localization.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

namespace {

// Shared by report updates and by creating and updating templates. Only the title is trimmed: "
// Referral " goes out as "Referral", while the body keeps its leading and trailing blanks and line
// breaks.
Json titleAndBody(const QString& title, const QString& body)
{
    Json out = Json::object();
    out["title"] = toStd(title.trimmed());
    out["body"] = toStd(body);
    return out;
}

// `none` becomes a JSON null, not a word, and generationBody still sends the key with it.
Json notesBreadth(VisitNotesBreadth breadth)
{
    switch (breadth) {
    case VisitNotesBreadth::none:
        return Json();
    case VisitNotesBreadth::recent1:
        return "recent_1";
    case VisitNotesBreadth::recent3:
        return "recent_3";
    case VisitNotesBreadth::all:
        return "all";
    }
    // Reached only by a value outside the enumerators; it is sent like `none`.
    return Json();
}

// The element type is deduced from the model's toEntity(). The call to first() stands inside
// decltype and is never run, so an empty list is fine and gives an empty result.
template <typename Model>
auto entities(const QList<Model>& models)
{
    QList<decltype(models.first().toEntity())> out;
    out.reserve(models.size());
    for (const Model& m : models)
        out.append(m.toEntity());
    return out;
}

} // namespace

// Digits are latinized in the prompt alone, after trimming. With notesBreadth recent3 and no flag
// set, visit_notes is "recent_3" and the four flags are sent as false rather than left out.
Json MedicalReportRepositoryImpl::generationBody(const ReportGenerationOptions& options)
{
    Json body = Json::object();
    body["prompt"] = toStd(latinizeDigits(options.prompt.trimmed()));
    body["language"] = toStd(reportLanguageName(options.language));
    body["patient_background"] = options.patientBackground;
    body["visit_notes"] = notesBreadth(options.notesBreadth);
    body["vitals_history"] = options.vitalsHistory;
    body["active_prescriptions"] = options.activePrescriptions;
    body["lab_results"] = options.labResults;
    return body;
}

QCoro::Task<Result<QList<MedicalReport>>> MedicalReportRepositoryImpl::getPatientReports(qint64 patientId)
{
    // The lambda captures this local copy of the shared pointer and not `this`, so the request
    // itself keeps the data source alive while it runs. The other methods do the same.
    auto remote = remote_;
    auto request = [remote, patientId](qint64 c) { return remote->list(c, patientId); };
    auto answer = co_await guardClinicRequest<QList<MedicalReportModel>>(preferences_->getClinicId(), std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return entities(*answer);
}

QCoro::Task<Result<ReportDraft>> MedicalReportRepositoryImpl::generate(ReportGenerationOptions options, qint64 patientId)
{
    auto remote = remote_;
    // The body is built once, when the lambda is made. The lambda is not mutable, so each call
    // passes a copy of the body and leaves the captured one intact.
    auto request = [remote, body = generationBody(options), patientId](qint64 c) {
        return remote->generate(body, c, patientId);
    };
    auto answer = co_await guardClinicRequest<ReportDraftModel>(preferences_->getClinicId(), std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return answer->toEntity();
}

// The patient id travels beside the body, not in it; the body holds the visit, title, language and
// text.
QCoro::Task<Result<MedicalReport>> MedicalReportRepositoryImpl::saveReport(QString body, ReportLanguage language,
                                                                           qint64 patientId, QString title,
                                                                           qint64 visitId, QString idempotencyKey)
{
    Json json = Json::object();
    json["visit_id"] = visitId;
    json["title"] = toStd(title.trimmed());
    json["language"] = toStd(reportLanguageName(language));
    json["body"] = toStd(body);
    auto remote = remote_;
    // The key is moved into the request unchanged and no new one is made here, so a retry counts
    // as the same action only if the caller passes the same key again.
    auto request = [remote, json, patientId, key = std::move(idempotencyKey)](qint64 c) {
        return remote->save(json, c, patientId, key);
    };
    auto answer = co_await guardClinicRequest<MedicalReportModel>(preferences_->getClinicId(), std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return answer->toEntity();
}

// Sends title and body only, so an update cannot change the report's language or visit.
QCoro::Task<Result<MedicalReport>> MedicalReportRepositoryImpl::updateReport(QString body, qint64 reportId,
                                                                             QString title)
{
    auto remote = remote_;
    auto request = [remote, json = titleAndBody(title, body), reportId](qint64 c) {
        return remote->update(json, c, reportId);
    };
    auto answer = co_await guardClinicRequest<MedicalReportModel>(preferences_->getClinicId(), std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return answer->toEntity();
}

QCoro::Task<Result<MedicalReport>> MedicalReportRepositoryImpl::signReport(qint64 reportId, QString idempotencyKey)
{
    auto remote = remote_;
    auto request = [remote, reportId, key = std::move(idempotencyKey)](qint64 c) { return remote->sign(c, reportId, key); };
    auto answer = co_await guardClinicRequest<MedicalReportModel>(preferences_->getClinicId(), std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return answer->toEntity();
}

QCoro::Task<Result<QList<MedicalReportTemplate>>> MedicalReportTemplateRepositoryImpl::listTemplates()
{
    auto remote = remote_;
    auto request = [remote](qint64 c) { return remote->list(c); };
    auto answer =
        co_await guardClinicRequest<QList<MedicalReportTemplateModel>>(preferences_->getClinicId(), std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return entities(*answer);
}

QCoro::Task<Result<MedicalReportTemplate>> MedicalReportTemplateRepositoryImpl::createTemplate(QString body,
                                                                                               QString title)
{
    auto remote = remote_;
    auto request = [remote, json = titleAndBody(title, body)](qint64 c) { return remote->create(json, c); };
    auto answer = co_await guardClinicRequest<MedicalReportTemplateModel>(preferences_->getClinicId(), std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return answer->toEntity();
}

// Both fields go out on each update, so a caller changing just one must pass the current value of
// the other.
QCoro::Task<Result<MedicalReportTemplate>> MedicalReportTemplateRepositoryImpl::updateTemplate(QString body, qint64 id,
                                                                                               QString title)
{
    auto remote = remote_;
    auto request = [remote, json = titleAndBody(title, body), id](qint64 c) { return remote->update(json, c, id); };
    auto answer = co_await guardClinicRequest<MedicalReportTemplateModel>(preferences_->getClinicId(), std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return answer->toEntity();
}

// The sample is passed on as it came, without trimming.
QCoro::Task<Result<MedicalReportTemplate>> MedicalReportTemplateRepositoryImpl::createFromSample(QString sample)
{
    auto remote = remote_;
    auto request = [remote, sample](qint64 c) { return remote->createFromSample(c, sample); };
    auto answer = co_await guardClinicRequest<MedicalReportTemplateModel>(preferences_->getClinicId(), std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return answer->toEntity();
}

QCoro::Task<Result<void>> MedicalReportTemplateRepositoryImpl::deleteTemplate(qint64 id)
{
    auto remote = remote_;
    auto request = [remote, id](qint64 c) { return remote->remove(c, id); };
    // There is no value to map, so the guard's result is returned as it is.
    co_return co_await guardClinicRequest<void>(preferences_->getClinicId(), std::move(request));
}

} // namespace orv
