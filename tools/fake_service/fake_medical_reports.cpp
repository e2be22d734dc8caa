/*
 * Answers the routes for medical reports and their templates from two in-memory lists of JSON
 * objects, which are sent back just as they are stored. Each route first passes the session check,
 * then validates its body or looks up its item, then reads or changes the lists. Reports start
 * unsigned, can be edited until they are signed, and are then fixed. A control route sets the
 * delays, forced failures and list shape that later answers use, and the add and mark methods fill
 * the same lists without a request.
 */
#include "fake_medical_reports.h"

#include "fake_session.h"

#include <QCryptographicHash>

namespace orv::fake {

namespace {

// The clinic_id of a template that belongs to no clinic; templatesOf() gives such a template to
// every clinic.
const Json kNoClinic = Json();

// The object check comes first because value() throws on any other JSON type. A missing key falls
// back to null and so counts as not text.
bool fakeMedicalReportsIsText(const Json& body, const char* key) { return body.is_object() && body.value(key, Json()).is_string(); }

// Call only after fakeMedicalReportsIsText() has accepted the same key: the const lookup needs the
// key to exist, and get() throws on a value that is not a string.
QString fakeMedicalReportsText(const Json& body, const char* key) { return toQString(body[key].get<std::string>()); }

} // namespace

// The routes capture this, so the object must stay at its address for as long as the service can
// call them.
FakeMedicalReports::FakeMedicalReports(FakeService& service, const FakeSession* session, const Clock& clock)
    : session_(session), clock_(&clock)
{
    const auto on = [&](const char* method, const char* pattern, FakeAnswer (FakeMedicalReports::*handler)(const FakeRequest&)) {
        service.route(QString::fromLatin1(method), QString::fromLatin1(pattern),
                      [this, handler](const FakeRequest& r) { return (this->*handler)(r); });
    };
    // A twin of the lambda above for const handlers, since the two kinds of member pointer differ
    // in type. A handler bound here cannot change the stored lists, which is why generate()
    // belongs here although it is a POST.
    const auto read = [&](const char* method, const char* pattern,
                          FakeAnswer (FakeMedicalReports::*handler)(const FakeRequest&) const) {
        service.route(QString::fromLatin1(method), QString::fromLatin1(pattern),
                      [this, handler](const FakeRequest& r) { return (this->*handler)(r); });
    };
    read("GET", "/{clinicId}/patients/{patientId}/medical-reports/", &FakeMedicalReports::listReports);
    on("POST", "/{clinicId}/patients/{patientId}/medical-reports/", &FakeMedicalReports::saveReport);
    read("POST", "/{clinicId}/patients/{patientId}/medical-reports/generate/", &FakeMedicalReports::generate);
    on("PATCH", "/{clinicId}/medical-reports/{reportId}/", &FakeMedicalReports::updateReport);
    on("POST", "/{clinicId}/medical-reports/{reportId}/sign/", &FakeMedicalReports::signReport);
    read("GET", "/{clinicId}/medical-report-templates/", &FakeMedicalReports::listTemplates);
    on("POST", "/{clinicId}/medical-report-templates/", &FakeMedicalReports::createTemplate);
    on("POST", "/{clinicId}/medical-report-templates/from-sample/", &FakeMedicalReports::fromSample);
    on("PATCH", "/{clinicId}/medical-report-templates/{templateId}/", &FakeMedicalReports::updateTemplate);
    on("DELETE", "/{clinicId}/medical-report-templates/{templateId}/", &FakeMedicalReports::deleteTemplate);
    service.control(QStringLiteral("POST"), QStringLiteral("medical-reports"),
                    [this](const FakeRequest& r) { return settings(r); });
}

QString FakeMedicalReports::now() const { return clock_->now().toUTC().toString(Qt::ISODateWithMs); }

// An empty result means the handler may go on; otherwise the caller returns the answer it holds.
// Without a session every request passes.
std::optional<FakeAnswer> FakeMedicalReports::refuse(const FakeRequest& r) const
{
    if (session_) {
        if (auto user = session_->authenticate(r); !user)
            return user.error();
    }
    return std::nullopt;
}

// Sends either the bare array or, with wrapLists set, a page object around it. Two items then give
// count 2, a null next and both items under results, so there is never a second page.
FakeAnswer FakeMedicalReports::list(Json items) const
{
    if (!wrapLists)
        return FakeAnswer::json(200, items);
    // Read before the items are moved into the answer, as a moved-from array no longer has its
    // size.
    const auto count = items.size();
    return FakeAnswer::json(200, Json{{"count", count}, {"next", nullptr}, {"results", std::move(items)}});
}

// Appends at the end, which createTemplate() and fromSample() rely on when they answer with
// templates_.last().
qint64 FakeMedicalReports::addTemplate(std::optional<qint64> clinicId, const QString& title, const QString& body)
{
    const qint64 id = nextTemplateId_++;
    templates_.append(Json{{"id", id},
                           {"clinic_id", clinicId ? Json(*clinicId) : kNoClinic},
                           {"title", toStd(title)},
                           {"body", toStd(body)},
                           {"created_at", toStd(now())}});
    return id;
}

// The new report goes to the end of the list, where saveReport() picks it up. signed_at and token
// stay null until sign() fills them.
qint64 FakeMedicalReports::addReport(qint64 clinicId, qint64 patientId, qint64 visitId, const QString& title,
                                     const QString& body, const QString& language)
{
    const qint64 id = nextReportId_++;
    reports_.append(Json{{"id", id},
                         {"visit_id", visitId},
                         {"patient_id", patientId},
                         {"clinic_id", clinicId},
                         {"title", toStd(title)},
                         {"language", toStd(language)},
                         {"body", toStd(body)},
                         {"status", "unsigned"},
                         {"created_at", toStd(now())},
                         {"signed_at", nullptr},
                         {"token", nullptr}});
    return id;
}

// The clinic's own templates and the shared ones, as copies in the order they were added.
QList<Json> FakeMedicalReports::templatesOf(qint64 clinicId) const
{
    QList<Json> out;
    for (const Json& t : templates_) {
        // The null test must come first, because get() throws on null.
        if (t["clinic_id"].is_null() || t["clinic_id"].get<qint64>() == clinicId)
            out.append(t);
    }
    return out;
}

// Finds the report only when both ids match, so a report of another clinic looks the same as an
// unknown one. The pointer leads into reports_ and must not be kept once the list changes.
Json* FakeMedicalReports::report(const FakeRequest& r)
{
    const auto clinic = r.intParam("clinicId");
    const auto id = r.intParam("reportId");
    for (Json& report : reports_) {
        if (clinic && id && report["id"].get<qint64>() == *id && report["clinic_id"].get<qint64>() == *clinic)
            return &report;
    }
    return nullptr;
}

// Shared templates are passed over on purpose of the null test, so updating or deleting one
// through a clinic's route answers 404. The pointer leads into templates_ and is good only until
// that list changes.
Json* FakeMedicalReports::clinicTemplate(const FakeRequest& r)
{
    const auto clinic = r.intParam("clinicId");
    const auto id = r.intParam("templateId");
    for (Json& t : templates_) {
        if (clinic && id && t["id"].get<qint64>() == *id && !t["clinic_id"].is_null() &&
            t["clinic_id"].get<qint64>() == *clinic)
            return &t;
    }
    return nullptr;
}

FakeAnswer FakeMedicalReports::listReports(const FakeRequest& r) const
{
    if (auto refused = refuse(r))
        return *refused;
    Json items = Json::array();
    // Reports are appended as they are made, so walking backwards lists the newest first: 1, 2, 3
    // is answered as 3, 2, 1.
    for (auto it = reports_.crbegin(); it != reports_.crend(); ++it) {
        if ((*it)["clinic_id"].get<qint64>() == *r.intParam("clinicId") &&
            (*it)["patient_id"].get<qint64>() == *r.intParam("patientId"))
            items.push_back(*it);
    }
    return list(std::move(items));
}

FakeAnswer FakeMedicalReports::saveReport(const FakeRequest& r)
{
    if (auto refused = refuse(r))
        return *refused;
    const Json& b = r.json;
    // Only the types are checked, so empty strings pass. The object check guards the value() call
    // after it.
    if (!b.is_object() || !b.value("visit_id", Json()).is_number_integer() || !fakeMedicalReportsIsText(b, "title") ||
        !fakeMedicalReportsIsText(b, "body") || !fakeMedicalReportsIsText(b, "language"))
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    addReport(*r.intParam("clinicId"), *r.intParam("patientId"), b["visit_id"].get<qint64>(), fakeMedicalReportsText(b, "title"),
              fakeMedicalReportsText(b, "body"), fakeMedicalReportsText(b, "language"));
    return FakeAnswer::json(201, reports_.last());
}

// Builds a draft from the request and stores nothing; the text becomes a report only through
// saveReport().
FakeAnswer FakeMedicalReports::generate(const FakeRequest& r) const
{
    if (auto refused = refuse(r))
        return *refused;
    const Json& b = r.json;
    // visit_notes must be present but may be null, which leaves the notes out. The text checks
    // before it already turn away a body that is no object.
    if (!fakeMedicalReportsIsText(b, "prompt") || !fakeMedicalReportsIsText(b, "language") || !b.contains("visit_notes"))
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    // A set failure replaces the draft with a 422 that carries the configured text as its error
    // code.
    FakeAnswer answer = generationFailure ? FakeAnswer::error(422, generationFailure->toUtf8().constData())
                                          : FakeAnswer();
    if (!generationFailure) {
        const bool arabic = b["language"] == "ar";
        const QString prompt = fakeMedicalReportsText(b, "prompt");
        // For an English request with prompt "Rest" and notes "Fever" the body is "Medical
        // report", "Rest" and "Notes: Fever", with a blank line between them.
        QString body = (arabic ? QStringLiteral("تقرير طبي") : QStringLiteral("Medical report")) +
                       QStringLiteral("\n\n") + prompt;
        if (b["visit_notes"].is_string())
            body += QStringLiteral("\n\nNotes: ") + fakeMedicalReportsText(b, "visit_notes");
        answer = FakeAnswer::json(200, Json{{"title", arabic ? "تقرير طبي" : "Medical report"}, {"body", toStd(body)}});
    }
    // Set on success and forced failure alike; refused and invalid requests have returned earlier
    // without it.
    answer.delay = generationDelay;
    return answer;
}

FakeAnswer FakeMedicalReports::updateReport(const FakeRequest& r)
{
    if (auto refused = refuse(r))
        return *refused;
    Json* report = this->report(r);
    if (!report)
        return FakeAnswer::error(404, "REPORT_NOT_FOUND");
    // A signed report is fixed, so this check has to come before any field is written.
    if ((*report)["status"] == "signed")
        return FakeAnswer::error(400, "REPORT_ALREADY_SIGNED");
    // Only these two keys are taken from the request, so it cannot alter the ids, status or token.
    // A key that is missing or not text keeps its old value.
    for (const char* key : {"title", "body"}) {
        if (fakeMedicalReportsIsText(r.json, key))
            (*report)[key] = r.json[key];
    }
    return FakeAnswer::json(200, *report);
}

// Signing a signed report again answers 200 with the report unchanged, since sign() leaves it
// alone.
FakeAnswer FakeMedicalReports::signReport(const FakeRequest& r)
{
    if (auto refused = refuse(r))
        return *refused;
    Json* report = this->report(r);
    if (!report)
        return FakeAnswer::error(404, "REPORT_NOT_FOUND");
    sign(*report);
    // Records the report id for each successful request, repeats included; markSigned() adds
    // nothing here.
    messages_.append((*report)["id"].get<qint64>());
    return FakeAnswer::json(200, *report);
}

// Const because it writes only to the report passed in, which the caller takes from reports_.
void FakeMedicalReports::sign(Json& report) const
{
    // Keeps the first signed_at when the report is signed twice.
    if (report["status"] == "signed")
        return;
    // The token depends on the id alone, so it is the same in every run: report 7 hashes "mr7",
    // and the first 20 of the 40 hex digits are kept.
    const QByteArray token =
        QCryptographicHash::hash(QByteArray(QByteArray("mr") + QByteArray::number(report["id"].get<qint64>())),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(20);
    report["status"] = "signed";
    report["token"] = token.toStdString();
    report["signed_at"] = toStd(now());
}

// Signs by id alone, without a clinic or session check; an unknown id changes nothing.
void FakeMedicalReports::markSigned(qint64 reportId)
{
    for (Json& report : reports_) {
        if (report["id"].get<qint64>() == reportId)
            sign(report);
    }
}

FakeAnswer FakeMedicalReports::listTemplates(const FakeRequest& r) const
{
    if (auto refused = refuse(r))
        return *refused;
    Json items = Json::array();
    for (const Json& t : templatesOf(*r.intParam("clinicId")))
        items.push_back(t);
    return list(std::move(items));
}

FakeAnswer FakeMedicalReports::createTemplate(const FakeRequest& r)
{
    if (auto refused = refuse(r))
        return *refused;
    // The title must hold more than white space, though it is stored untrimmed; the body may be
    // empty.
    if (!fakeMedicalReportsIsText(r.json, "title") || !fakeMedicalReportsIsText(r.json, "body") || fakeMedicalReportsText(r.json, "title").trimmed().isEmpty())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    addTemplate(*r.intParam("clinicId"), fakeMedicalReportsText(r.json, "title"), fakeMedicalReportsText(r.json, "body"));
    return FakeAnswer::json(201, templates_.last());
}

FakeAnswer FakeMedicalReports::updateTemplate(const FakeRequest& r)
{
    if (auto refused = refuse(r))
        return *refused;
    Json* t = clinicTemplate(r);
    if (!t)
        return FakeAnswer::error(404, "TEMPLATE_NOT_FOUND");
    // As with reports, only text values for these two keys are taken, so a template cannot be
    // moved to another clinic.
    for (const char* key : {"title", "body"}) {
        if (fakeMedicalReportsIsText(r.json, key))
            (*t)[key] = r.json[key];
    }
    return FakeAnswer::json(200, *t);
}

FakeAnswer FakeMedicalReports::deleteTemplate(const FakeRequest& r)
{
    if (auto refused = refuse(r))
        return *refused;
    Json* t = clinicTemplate(r);
    if (!t)
        return FakeAnswer::error(404, "TEMPLATE_NOT_FOUND");
    // The id is copied out first because t points into the list that removeIf() changes.
    const qint64 id = (*t)["id"].get<qint64>();
    templates_.removeIf([id](const Json& j) { return j["id"].get<qint64>() == id; });
    return FakeAnswer{204, Json(), QByteArray()};
}

// Makes a template from a pasted sample text: the first line becomes the title and the whole
// sample goes under a name placeholder.
FakeAnswer FakeMedicalReports::fromSample(const FakeRequest& r)
{
    if (auto refused = refuse(r))
        return *refused;
    if (!fakeMedicalReportsIsText(r.json, "sample") || fakeMedicalReportsText(r.json, "sample").trimmed().isEmpty())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    FakeAnswer answer;
    if (sampleFailure) {
        answer = FakeAnswer::error(422, sampleFailure->toUtf8().constData());
    } else {
        // Trimming first makes the first line one with text in it. A sample of "Sick note" above
        // "Rest" gets the title "Sick note", and its body keeps both lines. Longer titles are cut
        // to 60 characters.
        const QString sample = fakeMedicalReportsText(r.json, "sample").trimmed();
        const QString title = sample.section(u'\n', 0, 0).left(60);
        addTemplate(*r.intParam("clinicId"), title.isEmpty() ? QStringLiteral("Template") : title,
                    QStringLiteral("[PATIENT NAME]\n\n") + sample);
        answer = FakeAnswer::json(201, templates_.last());
    }
    // As in generate(), the delay covers success and forced failure, but not the early refusals.
    answer.delay = sampleDelay;
    return answer;
}

// Changes only the settings named in the body and skips the session check. Delays and wrap_lists
// ignore a value of the wrong type, and the answer is still 200.
FakeAnswer FakeMedicalReports::settings(const FakeRequest& r)
{
    const Json& j = r.json;
    if (!j.is_object())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    if (j.contains("generation_delay_ms") && j["generation_delay_ms"].is_number_integer())
        generationDelay = std::chrono::milliseconds(j["generation_delay_ms"].get<qint64>());
    // A string turns the failure on and any other value, such as null, turns it off; leaving the
    // key out keeps the current state. sample_failure works the same way.
    if (j.contains("generation_failure"))
        generationFailure = j["generation_failure"].is_string() ? std::optional(fakeMedicalReportsText(j, "generation_failure")) : std::nullopt;
    if (j.contains("sample_delay_ms") && j["sample_delay_ms"].is_number_integer())
        sampleDelay = std::chrono::milliseconds(j["sample_delay_ms"].get<qint64>());
    if (j.contains("sample_failure"))
        sampleFailure = j["sample_failure"].is_string() ? std::optional(fakeMedicalReportsText(j, "sample_failure")) : std::nullopt;
    if (j.contains("wrap_lists") && j["wrap_lists"].is_boolean())
        wrapLists = j["wrap_lists"].get<bool>();
    return FakeAnswer::json(200, Json::object());
}

void addDemoMedicalReports(FakeMedicalReports& reports)
{
    // The open visit of patient 1101 of clinic 11: a draft and a signed report.
    reports.addReport(11, 1101, 11010, QStringLiteral("Fitness to Work"),
                      QStringLiteral("The patient was examined today and is fit to resume work from tomorrow.\n\n"
                                     "No restrictions apply."));
    const qint64 signedReport = reports.addReport(
        11, 1101, 11010, QStringLiteral("إجازة مرضية"),
        QStringLiteral("راجع المريض العيادة اليوم وشُخّص بالتهاب القصبات الحاد.\nيُنصح بالراحة لمدة ثلاثة أيام."),
        QStringLiteral("ar"));
    // Uses the id returned above, and leaves no entry in messages_. This report was added last, so
    // listReports() shows it ahead of the draft.
    reports.markSigned(signedReport);
    // The first two templates have no clinic and show up everywhere; the two after them belong to
    // clinic 11 and can be edited there.
    reports.addTemplate(std::nullopt, QStringLiteral("Medical Leave Certificate"),
                        QStringLiteral("This is to certify that [PATIENT NAME] was examined on [DATE] and is advised "
                                       "[NUMBER] days of rest from [START DATE]."));
    reports.addTemplate(std::nullopt, QStringLiteral("Fitness to Work"),
                        QStringLiteral("[PATIENT NAME] was examined on [DATE] and is fit to resume work."));
    reports.addTemplate(11, QStringLiteral("School Absence Note"),
                        QStringLiteral("[PATIENT NAME] was seen at the clinic on [DATE] and could not attend school."));
    reports.addTemplate(11, QStringLiteral("تقرير حالة مرضية"),
                        QStringLiteral("راجع المريض [اسم المريض] العيادة بتاريخ [التاريخ] وشُخّص بـ [التشخيص]."));
}

} // namespace orv::fake
