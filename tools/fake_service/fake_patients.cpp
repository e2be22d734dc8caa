/*
 * Keeps patients as JSON records per clinic and answers the routes for their profiles, visits,
 * notes and files from them. A handler usually goes through patientOf or visitOf, which check the
 * session and the clinic id and return pointers into the stored records, and then changes the
 * record in place. Files take three calls in order: uploadUrl issues a key, putObject stores bytes
 * under it, and addVisitFile or addDocument ties that key to a record. New patients, visits, notes
 * and files draw their ids from one counter, nextId_. Callers in the same process reach the same
 * records through patientRecord, openVisit and similar methods.
 */
#include "fake_patients.h"

#include "fake_session.h"

#include <QDateTime>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace orv::fake {

namespace {

// The fields of a list row. addPatient fills the missing ones with null and patientRowJson copies
// just these, so a key added here shows up in the list, search, create and basic-info answers.
const char* const kRowKeys[] = {"id", "full_name", "phone", "gender", "age", "date_of_birth", "last_visit_at"};

QString fakePatientsNowStamp() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// A form-encoded query value: "+" is a space, then percent-decoding.
QHash<QString, QString> queryValues(const QString& query)
{
    QHash<QString, QString> out;
    for (const QString& pair : query.split(u'&', Qt::SkipEmptyParts)) {
        // Splits at the first "=", so "q=a=b" gives q the value "a=b", and a pair without "="
        // gives an empty value.
        const auto eq = pair.indexOf(u'=');
        const QString key = eq < 0 ? pair : pair.left(eq);
        QString value = eq < 0 ? QString() : pair.mid(eq + 1);
        // Plus signs must go before percent-decoding: "%2B964+770" becomes "+964 770". The other
        // way round, the decoded plus would turn into a space as well.
        value.replace(u'+', u' ');
        out.insert(QUrl::fromPercentEncoding(key.toUtf8()), QUrl::fromPercentEncoding(value.toUtf8()));
    }
    return out;
}

// A missing parameter reads as empty text, which fails to parse, so it ends in nullopt just as
// "abc" does.
std::optional<qint64> fakePatientsIdParam(const FakeRequest& request, const char* name)
{
    bool ok = false;
    const qint64 value = request.params.value(QLatin1String(name)).toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Takes digits of any script by their value, so Arabic-Indic numerals come out as "0" to "9" and a
// number typed in either script compares equal. Spaces, plus signs and dashes drop out.
QString digitsOf(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isDigit())
            out += QChar(u'0' + c.digitValue());
    }
    return out;
}

// Iraqi numbers are found in either form: without a leading "964", or else
// without a leading "0".
QString nationalDigitsOf(const QString& text)
{
    // "+964 770 123 4567" and "0770 123 4567" both end as "7701234567". One prefix at most is
    // removed.
    const QString digits = digitsOf(text);
    if (digits.startsWith(QLatin1String("964")))
        return digits.mid(3);
    if (digits.startsWith(QLatin1Char('0')))
        return digits.mid(1);
    return digits;
}

// Gives a reference that can be appended to or erased from. A missing key, or a value that is not
// an array, is replaced by an empty array in the record itself, so even a handler that just reads
// can add the key.
Json& arrayAt(Json& object, const char* key)
{
    if (!object.contains(key) || !object[key].is_array())
        object[key] = Json::array();
    return object[key];
}

// The clinic comes from the path, not from the record. Documents are left out here; they have
// their own route.
Json profileJson(const Json& p, qint64 clinicId)
{
    Json out = Json::object();
    for (const char* key : {"id", "full_name", "phone", "gender", "age", "date_of_birth"})
        out[key] = p.value(key, Json());
    out["clinic"] = clinicId;
    out["visits"] = p.value("visits", Json::array());
    out["referrals"] = p.value("referrals", Json::array());
    return out;
}

// Nulls sort after every value in both directions.
bool rowBefore(const Json& a, const Json& b, const std::string& key, bool descending)
{
    // A const Json must not be indexed by a key it lacks, so contains is asked first. A missing
    // key then sorts like a null.
    const Json& x = a.contains(key) ? a[key] : Json();
    const Json& y = b.contains(key) ? b[key] : Json();
    if (x.is_null() != y.is_null())
        return y.is_null();
    // Ties go by ascending id whichever way the sort runs, so two patients of age 40 with ids 3
    // and 7 keep that order and pages do not shift between requests.
    if (x.is_null() || x == y)
        return a["id"].get<qint64>() < b["id"].get<qint64>();
    if (x.is_string() && y.is_string()) {
        const int c = toQString(x.get<std::string>()).compare(toQString(y.get<std::string>()), Qt::CaseInsensitive);
        return descending ? c > 0 : c < 0;
    }
    return descending ? y < x : x < y;
}

} // namespace

// Copies the row fields and leaves the nested visits, referrals and documents behind. A field the
// record lacks is sent as null.
Json patientRowJson(const Json& patient)
{
    Json row = Json::object();
    for (const char* key : kRowKeys)
        row[key] = patient.value(key, Json());
    return row;
}

FakePatients::FakePatients(FakeService& service, const FakeSession* session) : service_(&service), session_(session)
{
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST"), patch = QStringLiteral("PATCH"),
                  del = QStringLiteral("DELETE");
    // The names in braces are the ones the handlers ask for through fakePatientsIdParam or
    // request.params, so a renamed placeholder has to change there too.
    const QString patientBase = QStringLiteral("/{clinicId}/patients/{patientId}");
    const QString visitBase = patientBase + QStringLiteral("/visits/{visitId}");
    auto on = [&](const QString& method, const QString& pattern, FakeAnswer (FakePatients::*handler)(const FakeRequest&)) {
        service.route(method, pattern, [this, handler](const FakeRequest& r) { return (this->*handler)(r); });
    };
    // A pointer to a const method is a different type from one to a non-const method, so the const
    // handlers need their own helper.
    auto onConst = [&](const QString& method, const QString& pattern,
                       FakeAnswer (FakePatients::*handler)(const FakeRequest&) const) {
        service.route(method, pattern, [this, handler](const FakeRequest& r) { return (this->*handler)(r); });
    };
    onConst(get, QStringLiteral("/{clinicId}/patients/"), &FakePatients::list);
    on(post, QStringLiteral("/{clinicId}/patients/"), &FakePatients::create);
    onConst(get, QStringLiteral("/{clinicId}/patients/search/"), &FakePatients::search);
    on(patch, patientBase + QStringLiteral("/basic-info/"), &FakePatients::basicInfo);
    on(get, patientBase + QStringLiteral("/profile/"), &FakePatients::profile);
    on(get, patientBase + QStringLiteral("/visits/table/"), &FakePatients::visitsTable);
    on(post, patientBase + QStringLiteral("/upload-url/"), &FakePatients::uploadUrl);
    on(get, patientBase + QStringLiteral("/attachments/"), &FakePatients::documents);
    on(post, patientBase + QStringLiteral("/attachments/"), &FakePatients::addDocument);
    on(del, patientBase + QStringLiteral("/attachments/{uuid}/"), &FakePatients::deleteDocument);
    on(get, patientBase + QStringLiteral("/attachments/{uuid}/url/"), &FakePatients::documentUrl);
    on(del, visitBase + u'/', &FakePatients::deleteVisit);
    on(post, visitBase + QStringLiteral("/close/"), &FakePatients::closeVisit);
    on(patch, visitBase + QStringLiteral("/title/"), &FakePatients::retitleVisit);
    on(post, visitBase + QStringLiteral("/attachments/"), &FakePatients::addVisitFile);
    on(del, visitBase + QStringLiteral("/attachments/{attachmentId}/"), &FakePatients::deleteVisitFile);
    on(get, visitBase + QStringLiteral("/attachments/{attachmentId}/url/"), &FakePatients::visitFileUrl);
    on(get, visitBase + QStringLiteral("/notes/"), &FakePatients::listNotes);
    on(post, visitBase + QStringLiteral("/notes/"), &FakePatients::createNote);
    on(patch, visitBase + QStringLiteral("/notes/{noteId}/"), &FakePatients::editNote);
    on(del, visitBase + QStringLiteral("/notes/{noteId}/"), &FakePatients::deleteNote);
    service.control(get, QStringLiteral("patient-texts"),
                    [this](const FakeRequest&) { return FakeAnswer::json(200, personalTexts()); });
    on(QStringLiteral("PUT"), QStringLiteral("/s3/{key}"), &FakePatients::putObject);
    onConst(get, QStringLiteral("/s3/{key}"), &FakePatients::getObject);
}

// Stores a whole record, or replaces the one with the same id in that clinic without moving it.
// The patient needs an integer id, since sorting and closeVisit read it as one.
void FakePatients::addPatient(qint64 clinicId, Json patient)
{
    for (const char* key : kRowKeys) {
        if (!patient.contains(key))
            patient[key] = nullptr;
    }
    auto& patients = clinics_[clinicId].patients;
    for (Json& existing : patients) {
        if (existing["id"] == patient["id"]) {
            existing = std::move(patient);
            return;
        }
    }
    patients.append(std::move(patient));
}

// Returns a copy, or null when there is none. clinics_.value gives an empty clinic for an unknown
// id, where operator[] would add one.
Json FakePatients::patient(qint64 clinicId, qint64 patientId) const
{
    for (const Json& p : clinics_.value(clinicId).patients) {
        if (p["id"] == patientId)
            return p;
    }
    return Json();
}

int FakePatients::patientCount(qint64 clinicId) const { return int(clinics_.value(clinicId).patients.size()); }

std::optional<QByteArray> FakePatients::storedObject(const QString& key) const
{
    const auto it = objects_.constFind(key);
    if (it == objects_.constEnd())
        return std::nullopt;
    return it->bytes;
}

// The check that the handlers on patient data run before touching a record, directly or through
// patientOf. The session is asked before the path, so a caller without a valid token gets the
// session's error even for a bad clinic id. Once this returns nullopt the clinicId parameter is
// known to parse, which is why handlers dereference fakePatientsIdParam for it without a test.
std::optional<FakeAnswer> FakePatients::refuse(const FakeRequest& request) const
{
    if (session_) {
        if (auto user = session_->authenticate(request); !user)
            return user.error();
    }
    if (!fakePatientsIdParam(request, "clinicId"))
        return FakeAnswer::error(404, "NOT_FOUND");
    return std::nullopt;
}

// The pointer leads into the clinic's list and can dangle once a patient is added there. The
// contains test keeps operator[] from adding an empty clinic for an unknown id.
Json* FakePatients::findPatient(const FakeRequest& request)
{
    const auto clinicId = fakePatientsIdParam(request, "clinicId");
    const auto patientId = fakePatientsIdParam(request, "patientId");
    if (!clinicId || !patientId || !clinics_.contains(*clinicId))
        return nullptr;
    for (Json& p : clinics_[*clinicId].patients) {
        if (p["id"] == *patientId)
            return &p;
    }
    return nullptr;
}

Json* FakePatients::findVisit(Json& patient, const FakeRequest& request)
{
    const auto visitId = fakePatientsIdParam(request, "visitId");
    if (!visitId)
        return nullptr;
    for (Json& v : arrayAt(patient, "visits")) {
        if (v["id"] == *visitId)
            return &v;
    }
    return nullptr;
}

std::expected<Json*, FakeAnswer> FakePatients::patientOf(const FakeRequest& request)
{
    if (auto refused = refuse(request))
        return std::unexpected(*refused);
    if (Json* p = findPatient(request))
        return p;
    return std::unexpected(FakeAnswer::error(404, "PATIENT_NOT_FOUND"));
}

// Returns the patient along with the visit, because deleting a visit or attaching a file changes
// the patient's own lists too. Errors of patientOf pass through unchanged.
std::expected<std::pair<Json*, Json*>, FakeAnswer> FakePatients::visitOf(const FakeRequest& request)
{
    auto patient = patientOf(request);
    if (!patient)
        return std::unexpected(patient.error());
    if (Json* v = findVisit(**patient, request))
        return std::pair{*patient, v};
    return std::unexpected(FakeAnswer::error(404, "VISIT_NOT_FOUND"));
}

// A file without a storage_key still gets a link, to the key "missing", and the storage route
// answers 404 for it unless something was stored under that name.
FakeAnswer FakePatients::linkTo(const Json& file) const
{
    return FakeAnswer::json(200, Json{{"url", toStd(storageAddress(toQString(file.value("storage_key", std::string("missing")))))}});
}

Json* FakePatients::patientRecord(qint64 clinicId, qint64 patientId)
{
    if (!clinics_.contains(clinicId))
        return nullptr;
    for (Json& p : clinics_[clinicId].patients) {
        if (p["id"] == patientId)
            return &p;
    }
    return nullptr;
}

// These pointers lead into the stored list, so adding a patient to the clinic can leave them
// dangling; use them before the next addPatient or create.
QList<Json*> FakePatients::patientRecords(qint64 clinicId)
{
    QList<Json*> out;
    if (!clinics_.contains(clinicId))
        return out;
    for (Json& p : clinics_[clinicId].patients)
        out.append(&p);
    return out;
}

// Stores bytes directly, without a key from uploadUrl, and overwrites what the key held. The key
// is not marked as issued, so a PUT to the returned address is refused unless uploadUrl also gave
// it out.
QString FakePatients::storeFile(const QString& key, QByteArray bytes, QString contentType)
{
    objects_.insert(key, StoredObject{std::move(bytes), std::move(contentType)});
    return storageAddress(key);
}

// The key is percent-encoded whole, so a slash in it does not start a new path segment. The
// signature is a hash of the key, which makes repeated calls for one key give the same address.
QString FakePatients::storageAddress(const QString& key) const
{
    // Pre-signed like object storage: the query is the credential.
    return service_->baseUrl().toString() + QStringLiteral("/s3/") + QString::fromLatin1(QUrl::toPercentEncoding(key))
        + QStringLiteral("?X-Expires=900&X-Signature=") + QString::number(qHash(key), 16);
}

FakeAnswer FakePatients::list(const FakeRequest& request) const
{
    if (auto refused = refuse(request))
        return *refused;
    const auto query = queryValues(request.query);
    // Text that is no number parses as 0, so page becomes 1 here and page_size becomes 1 below; 20
    // stands in when page_size is absent. A page_size of 500 becomes 100.
    const qint64 page = std::max<qint64>(1, query.value(QStringLiteral("page"), QStringLiteral("1")).toLongLong());
    const qint64 pageSize =
        std::clamp<qint64>(query.value(QStringLiteral("page_size"), QStringLiteral("20")).toLongLong(), 1, 100);
    // A copy, so that sorting leaves the stored order alone. Without order_by the rows come in
    // that stored order.
    QList<Json> rows = clinics_.value(*fakePatientsIdParam(request, "clinicId")).patients;
    const QString orderBy = query.value(QStringLiteral("order_by"));
    if (!orderBy.isEmpty()) {
        const std::string key = toStd(orderBy);
        const bool descending = query.value(QStringLiteral("order_dir")) == u"desc";
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const Json& a, const Json& b) { return rowBefore(a, b, key, descending); });
    }
    Json results = Json::array();
    // With 45 rows and a page size of 20, page 2 takes rows 20 to 39 and page 3 rows 40 to 44. A
    // page past the end gives empty results, while total still says 45.
    for (qint64 i = (page - 1) * pageSize; i < std::min<qint64>(rows.size(), page * pageSize); ++i)
        results.push_back(patientRowJson(rows[i]));
    return FakeAnswer::json(200, Json{{"results", results},
                                      {"total", qint64(rows.size())},
                                      {"page", page},
                                      {"page_size", pageSize}});
}

FakeAnswer FakePatients::search(const FakeRequest& request) const
{
    if (auto refused = refuse(request))
        return *refused;
    const QString q = queryValues(request.query).value(QStringLiteral("q")).trimmed();
    const QString digits = digitsOf(q);
    Json out = Json::array();
    if (q.isEmpty())
        return FakeAnswer::json(200, out);
    for (const Json& p : clinics_.value(*fakePatientsIdParam(request, "clinicId")).patients) {
        const QString name = toQString(p.value("full_name", std::string()));
        const QString phone = toQString(p.value("phone", std::string()));
        const bool byName = name.contains(q, Qt::CaseInsensitive);
        // A phone matches when the query is nothing but digits, at least three of them. "0770" is
        // not part of "9647701234567", but its national form "770" is part of "7701234567". A
        // query with a plus or a space differs in length from its digits and is tried against
        // names only.
        const bool byPhone = digits.size() >= 3 && digits.size() == q.size() &&
                             (digitsOf(phone).contains(digits) ||
                              (nationalDigitsOf(q).size() >= 3 && nationalDigitsOf(phone).contains(nationalDigitsOf(q))));
        if ((byName || byPhone) && out.size() < 20)
            out.push_back(patientRowJson(p));
    }
    return FakeAnswer::json(200, out);
}

FakeAnswer FakePatients::create(const FakeRequest& request)
{
    if (auto refused = refuse(request))
        return *refused;
    const auto name = request.jsonText("full_name");
    const auto phone = request.jsonText("phone");
    if (!name || name->trimmed().size() < 2 || !phone || phone->isEmpty())
        return FakeAnswer::json(400, Json{{"code", "VALIDATION_ERROR"}, {"title", "full_name and phone are required"}});
    Json p{{"id", ++nextId_},
           {"full_name", toStd(*name)},
           {"phone", toStd(*phone)},
           {"gender", toStd(request.jsonText("gender").value_or(QStringLiteral("male")))},
           {"age", request.json.value("age", Json())},
           {"date_of_birth", request.json.value("date_of_birth", Json())},
           {"last_visit_at", nullptr},
           {"visits", Json::array()},
           {"referrals", Json::array()},
           {"documents", Json::array()}};
    // The row is taken before the record is moved into the list, since p no longer holds its
    // fields after that.
    Json row = patientRowJson(p);
    const qint64 clinicId = *fakePatientsIdParam(request, "clinicId");
    clinics_[clinicId].patients.append(std::move(p));
    // Listeners run once the record is stored, so they can find the patient by the ids they get.
    for (const auto& told : created_)
        told(clinicId, row["id"].get<qint64>());
    return FakeAnswer::json(201, row);
}

FakeAnswer FakePatients::basicInfo(const FakeRequest& request)
{
    auto found = patientOf(request);
    if (!found)
        return found.error();
    Json* p = *found;
    // The phone is checked before anything is written, so a refused request changes none of the
    // fields. The patient's own record is skipped, so sending the present number again is
    // accepted. Numbers are compared as text: a local and an international form of one number
    // count as different.
    if (const auto phone = request.jsonText("phone")) {
        for (const Json& other : clinics_[*fakePatientsIdParam(request, "clinicId")].patients) {
            if (other["id"] != (*p)["id"] && other.value("phone", std::string()) == toStd(*phone))
                return FakeAnswer::json(400, Json{{"code", "VALIDATION_ERROR"},
                                                  {"title", "Another patient already has this phone number"},
                                                  {"field", "phone"}});
        }
    }
    for (const char* key : {"full_name", "phone", "gender"}) {
        if (const auto value = request.jsonText(key))
            (*p)[key] = toStd(*value);
    }
    return FakeAnswer::json(200, patientRowJson(*p));
}

// Returns the first visit still open, if there is one, so calling this twice gives the same id
// until that visit is closed. An unknown patient gives nullopt, and createdBy is used just when a
// visit is made.
std::optional<qint64> FakePatients::openVisit(qint64 clinicId, qint64 patientId, qint64 createdBy)
{
    Json* p = patientRecord(clinicId, patientId);
    if (!p)
        return std::nullopt;
    Json& visits = arrayAt(*p, "visits");
    for (const Json& v : visits) {
        if (v.value("closed_at", Json()).is_null())
            return v["id"].get<qint64>();
    }
    const qint64 id = ++nextId_;
    const std::string now = toStd(fakePatientsNowStamp());
    // New visits go to the front, which keeps the list newest first for the profile and the visits
    // table.
    visits.insert(visits.begin(), Json{{"id", id}, {"patient", patientId}, {"clinic", clinicId},
                                       {"created_by", createdBy}, {"title", nullptr},
                                       {"title_overridden_at", nullptr}, {"created_at", now}, {"closed_at", nullptr},
                                       {"notes", Json::array()}, {"attachments", Json::array()}});
    (*p)["last_visit_at"] = now;
    return id;
}

void FakePatients::recordDateOfBirth(qint64 clinicId, qint64 patientId, const QDate& born)
{
    Json* p = patientRecord(clinicId, patientId);
    if (!p || !born.isValid())
        return;
    const QDate today = QDate::currentDate();
    int years = today.year() - born.year();
    // One year less until the birthday has come round: born 2000-06-15, the age on 2024-06-14 is
    // 24 - 1 = 23, and 24 a day later. A birth date in the future is held at 0 below.
    if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day()))
        --years;
    (*p)["date_of_birth"] = toStd(born.toString(Qt::ISODate));
    (*p)["age"] = std::max(years, 0);
}

void FakePatients::recordComplaint(qint64 clinicId, qint64 patientId, const QString& text)
{
    Json* p = patientRecord(clinicId, patientId);
    if (!p || text.trimmed().isEmpty())
        return;
    // Picks the open visit with the latest created_at. The stamps are compared as text, which
    // follows time for stamps of one ISO format in UTC, as openVisit writes them.
    Json* newest = nullptr;
    for (Json& v : arrayAt(*p, "visits")) {
        if (!v.value("closed_at", Json()).is_null())
            continue;
        if (!newest || v.value("created_at", std::string()) > newest->value("created_at", std::string()))
            newest = &v;
    }
    if (!newest)
        return;
    // Remembered even when a user has named the visit, so that retitleVisit can bring this text
    // back when that name is cleared.
    derivedTitles_.insert((*newest)["id"].get<qint64>(), text.trimmed());
    if (newest->value("title_overridden_at", Json()).is_null())
        (*newest)["title"] = toStd(text.trimmed());
}

FakeAnswer FakePatients::profile(const FakeRequest& request)
{
    if (session_) {
        const auto user = session_->authenticate(request);
        // A user in refusedFiles_ gets 403 before the patient is looked up, so also for an id that
        // does not exist. A failed authentication is not answered here; patientOf repeats the
        // check and returns that error.
        if (user && refusedFiles_.contains(*user))
            return FakeAnswer::error(403, "DOCTOR_REQUIRED");
    }
    auto found = patientOf(request);
    if (!found)
        return found.error();
    Json* p = *found;
    return FakeAnswer::json(200, profileJson(*p, *fakePatientsIdParam(request, "clinicId")));
}

FakeAnswer FakePatients::closeVisit(const FakeRequest& request)
{
    auto found = visitOf(request);
    if (!found)
        return found.error();
    auto [p, v] = *found;
    // Closing is done once: a second call returns the visit as it is, keeps its first closed_at
    // and calls no listener.
    if (v->value("closed_at", Json()).is_null()) {
        (*v)["closed_at"] = toStd(request.jsonText("closed_recorded_at").value_or(fakePatientsNowStamp()));
        // The answer and the patient id are copied before the listeners run, because a listener
        // that changes the records could move what p and v point to.
        const Json answer = *v;
        const qint64 patientId = (*p)["id"].get<qint64>();
        for (const auto& told : closed_)
            told(*fakePatientsIdParam(request, "clinicId"), patientId, answer["id"].get<qint64>());
        return FakeAnswer::json(200, answer);
    }
    return FakeAnswer::json(200, *v);
}

FakeAnswer FakePatients::retitleVisit(const FakeRequest& request)
{
    auto found = visitOf(request);
    if (!found)
        return found.error();
    auto [p, v] = *found;
    const qint64 visitId = (*v)["id"].get<qint64>();
    // With a title the visit counts as named by a user; without one that name is taken back. A
    // visit titled "Cough", renamed "Flu" and then cleared goes back to "Cough".
    if (const auto title = request.jsonText("title")) {
        // The title the service chose stays known, for a name cleared later.
        if ((*v).value("title_overridden_at", Json()).is_null() && !derivedTitles_.contains(visitId))
            derivedTitles_.insert(visitId, toQString((*v).value("title", Json("")).is_string()
                                                         ? (*v)["title"].get<std::string>()
                                                         : std::string()));
        (*v)["title"] = toStd(*title);
        (*v)["title_overridden_at"] = toStd(fakePatientsNowStamp());
    } else {
        const QString derived = derivedTitles_.value(visitId);
        (*v)["title"] = derived.isEmpty() ? Json() : Json(toStd(derived));
        (*v)["title_overridden_at"] = nullptr;
    }
    return FakeAnswer::json(200, *v);
}

FakeAnswer FakePatients::deleteVisit(const FakeRequest& request)
{
    auto found = visitOf(request);
    if (!found)
        return found.error();
    auto [p, v] = *found;
    // A visit can be deleted only while it is empty, so its notes and files must go first.
    if (!v->value("notes", Json::array()).empty() || !v->value("attachments", Json::array()).empty())
        return FakeAnswer::error(409, "VISIT_HAS_RESOURCES");
    Json& visits = (*p)["visits"];
    visits.erase(std::remove(visits.begin(), visits.end(), *v), visits.end());
    return FakeAnswer::json(204, Json());
}

FakeAnswer FakePatients::uploadUrl(const FakeRequest& request)
{
    if (auto refused = refuse(request))
        return *refused;
    if (!findPatient(request))
        return FakeAnswer::error(404, "PATIENT_NOT_FOUND");
    const auto fileName = request.jsonText("file_name");
    const auto mimeType = request.jsonText("mime_type");
    if (!fileName || !mimeType)
        return FakeAnswer::json(400, Json{{"code", "VALIDATION_ERROR"}, {"title", "file_name and mime_type are required"}});
    const QString key = QStringLiteral("obj-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Marks the key as issued, the condition for putObject to take it. The patient's record does
    // not change yet.
    issuedKeys_.insert(key, *mimeType);
    return FakeAnswer::json(200, Json{{"storage_key", toStd(key)}, {"upload_url", toStd(storageAddress(key))}});
}

FakeAnswer FakePatients::putObject(const FakeRequest& request)
{
    const QString key = request.params.value(QStringLiteral("key"));
    if (!issuedKeys_.contains(key))
        return FakeAnswer::text(403, "AccessDenied", QStringLiteral("text/plain"));
    // A second PUT to the same key replaces the bytes. The content type is what this request's
    // header says, not the mime_type given to uploadUrl, and getObject sends it back.
    objects_.insert(key, StoredObject{request.rawBody, request.headers.value(u"content-type").value_or(QString())});
    return FakeAnswer::text(200, QByteArray(), QStringLiteral("text/plain"));
}

FakeAnswer FakePatients::getObject(const FakeRequest& request) const
{
    const auto it = objects_.constFind(request.params.value(QStringLiteral("key")));
    if (it == objects_.constEnd())
        return FakeAnswer::text(404, "NoSuchKey", QStringLiteral("text/plain"));
    return FakeAnswer::text(200, it->bytes, it->contentType);
}

FakeAnswer FakePatients::addVisitFile(const FakeRequest& request)
{
    auto found = visitOf(request);
    if (!found)
        return found.error();
    auto [p, v] = *found;
    const auto key = request.jsonText("storage_key");
    // The bytes must be there already, so the PUT has to come before this call; a key that was
    // merely issued is refused.
    if (!key || !objects_.contains(*key))
        return FakeAnswer::json(400, Json{{"code", "VALIDATION_ERROR"}, {"title", "Nothing stored under storage_key"}});
    const qint64 id = ++nextId_;
    const std::string createdAt = toStd(fakePatientsNowStamp());
    Json file{{"id", id},
              {"visit", (*v)["id"]},
              {"uploaded_by", 101},
              {"file_name", request.json.value("file_name", Json())},
              {"mime_type", request.json.value("mime_type", Json())},
              {"file_size", request.json.value("file_size", Json())},
              {"label", nullptr},
              {"description", nullptr},
              {"created_at", createdAt},
              {"storage_key", toStd(*key)}};
    arrayAt(*v, "attachments").push_back(file);
    // The same file goes into the patient's documents with the same id and a uuid of its own. The
    // visit's routes find it by id, the patient's document routes by uuid.
    arrayAt(*p, "documents")
        .push_back(Json{{"id", id},
                        {"source", "visit"},
                        {"uuid", toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                        {"visit_id", (*v)["id"]},
                        {"file_name", file["file_name"]},
                        {"created_at", createdAt},
                        {"mime_type", file["mime_type"]},
                        {"file_size", file["file_size"]},
                        {"storage_key", toStd(*key)}});
    // push_back stored a copy with the storage_key, which linkTo needs later; the key is removed
    // just from the answer.
    file.erase("storage_key");
    return FakeAnswer::json(201, file);
}

FakeAnswer FakePatients::deleteVisitFile(const FakeRequest& request)
{
    auto found = visitOf(request);
    if (!found)
        return found.error();
    const auto fileId = fakePatientsIdParam(request, "attachmentId");
    Json& files = arrayAt(*found->second, "attachments");
    const auto before = files.size();
    // An id that did not parse matches nothing, so the size stays the same and the answer is 404.
    files.erase(std::remove_if(files.begin(), files.end(), [&](const Json& f) { return fileId && f["id"] == *fileId; }),
                files.end());
    if (files.size() == before)
        return FakeAnswer::error(404, "ATTACHMENT_NOT_FOUND");
    return FakeAnswer::json(204, Json());
}

FakeAnswer FakePatients::visitFileUrl(const FakeRequest& request)
{
    auto found = visitOf(request);
    if (!found)
        return found.error();
    const auto fileId = fakePatientsIdParam(request, "attachmentId");
    for (const Json& f : arrayAt(*found->second, "attachments")) {
        if (fileId && f["id"] == *fileId)
            return linkTo(f);
    }
    return FakeAnswer::error(404, "ATTACHMENT_NOT_FOUND");
}

FakeAnswer FakePatients::documents(const FakeRequest& request)
{
    auto found = patientOf(request);
    if (!found)
        return found.error();
    Json* p = *found;
    Json out = Json::array();
    for (Json d : arrayAt(*p, "documents")) {
        d.erase("storage_key");
        out.push_back(std::move(d));
    }
    return FakeAnswer::json(200, out);
}

FakeAnswer FakePatients::addDocument(const FakeRequest& request)
{
    auto found = patientOf(request);
    if (!found)
        return found.error();
    Json* p = *found;
    const auto key = request.jsonText("storage_key");
    if (!key || !objects_.contains(*key))
        return FakeAnswer::json(400, Json{{"code", "VALIDATION_ERROR"}, {"title", "Nothing stored under storage_key"}});
    Json document{{"id", ++nextId_},
                  {"source", "patient"},
                  {"uuid", toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                  {"visit_id", nullptr},
                  {"file_name", request.json.value("file_name", Json())},
                  {"created_at", toStd(fakePatientsNowStamp())},
                  {"mime_type", request.json.value("mime_type", Json())},
                  {"file_size", request.json.value("file_size", Json())},
                  {"uploaded_by_user_id", 101},
                  {"uploaded_by_display", "Dr. Layla Hassan"},
                  {"label", nullptr},
                  {"description", nullptr},
                  {"storage_key", toStd(*key)}};
    arrayAt(*p, "documents").push_back(document);
    document.erase("storage_key");
    return FakeAnswer::json(201, document);
}

// Removes the entry but not the bytes in objects_, so an address given out earlier still answers.
FakeAnswer FakePatients::deleteDocument(const FakeRequest& request)
{
    auto found = patientOf(request);
    if (!found)
        return found.error();
    Json* p = *found;
    const std::string uuid = toStd(request.params.value(QStringLiteral("uuid")));
    Json& docs = arrayAt(*p, "documents");
    const auto before = docs.size();
    docs.erase(std::remove_if(docs.begin(), docs.end(), [&](const Json& d) { return d.value("uuid", std::string()) == uuid; }),
               docs.end());
    if (docs.size() == before)
        return FakeAnswer::error(404, "ATTACHMENT_NOT_FOUND");
    return FakeAnswer::json(204, Json());
}

FakeAnswer FakePatients::documentUrl(const FakeRequest& request)
{
    auto found = patientOf(request);
    if (!found)
        return found.error();
    const std::string uuid = toStd(request.params.value(QStringLiteral("uuid")));
    for (const Json& d : arrayAt(**found, "documents")) {
        if (d.value("uuid", std::string()) == uuid)
            return linkTo(d);
    }
    return FakeAnswer::error(404, "ATTACHMENT_NOT_FOUND");
}

FakeAnswer FakePatients::listNotes(const FakeRequest& request)
{
    auto found = visitOf(request);
    if (!found)
        return found.error();
    return FakeAnswer::json(200, found->second->value("notes", Json::array()));
}

FakeAnswer FakePatients::createNote(const FakeRequest& request)
{
    auto found = visitOf(request);
    if (!found)
        return found.error();
    const auto body = request.jsonText("body");
    if (!body || body->trimmed().isEmpty())
        return FakeAnswer::json(400, Json{{"code", "VALIDATION_ERROR"}, {"title", "body is required"}});
    // visitOf has already authenticated this request, which is why the result is dereferenced
    // without a test. Without a session the author is 101, the same id that editNote and
    // deleteNote assume.
    const qint64 author = session_ ? *session_->authenticate(request) : 101;
    const std::string now = toStd(fakePatientsNowStamp());
    Json note{{"id", ++nextId_}, {"visit", (*found->second)["id"]}, {"author", author},
              {"body", toStd(*body)},  {"created_at", now},                   {"last_updated", now}};
    arrayAt(*found->second, "notes").push_back(note);
    return FakeAnswer::json(201, note);
}

FakeAnswer FakePatients::editNote(const FakeRequest& request)
{
    auto found = visitOf(request);
    if (!found)
        return found.error();
    const auto noteId = fakePatientsIdParam(request, "noteId");
    // The checks run in order: an unknown note gives 404, another author 403, a blank body 400. So
    // the text of someone else's note stays unchanged whatever the body holds.
    for (Json& note : arrayAt(*found->second, "notes")) {
        if (!noteId || note["id"] != *noteId)
            continue;
        const qint64 caller = session_ ? *session_->authenticate(request) : 101;
        if (note.value("author", qint64(0)) != caller)
            return FakeAnswer::error(403, "PERMISSION_DENIED");
        const auto body = request.jsonText("body");
        if (!body || body->trimmed().isEmpty())
            return FakeAnswer::json(400, Json{{"code", "VALIDATION_ERROR"}, {"title", "body is required"}});
        note["body"] = toStd(*body);
        note["last_updated"] = toStd(fakePatientsNowStamp());
        return FakeAnswer::json(200, note);
    }
    return FakeAnswer::error(404, "NOTE_NOT_FOUND");
}

FakeAnswer FakePatients::deleteNote(const FakeRequest& request)
{
    auto found = visitOf(request);
    if (!found)
        return found.error();
    const auto noteId = fakePatientsIdParam(request, "noteId");
    Json& notes = arrayAt(*found->second, "notes");
    const qint64 caller = session_ ? *session_->authenticate(request) : 101;
    // A separate pass before the removal, so a refusal leaves the list as it was.
    for (const Json& note : notes) {
        // Only its author deletes a note, as only its author edits it.
        if (noteId && note["id"] == *noteId && note.value("author", qint64(0)) != caller)
            return FakeAnswer::error(403, "PERMISSION_DENIED");
    }
    const auto before = notes.size();
    notes.erase(std::remove_if(notes.begin(), notes.end(), [&](const Json& n) { return noteId && n["id"] == *noteId; }),
                notes.end());
    if (notes.size() == before)
        return FakeAnswer::error(404, "NOTE_NOT_FOUND");
    return FakeAnswer::json(204, Json());
}

// The patient's own "visits_table" when the record has one; otherwise one
// row per visit, newest first as stored.
FakeAnswer FakePatients::visitsTable(const FakeRequest& request)
{
    auto patient = patientOf(request);
    if (!patient)
        return patient.error();
    if (const auto it = (*patient)->find("visits_table"); it != (*patient)->end())
        return FakeAnswer::json(200, *it);
    Json rows = Json::array();
    for (const Json& v : (*patient)->value("visits", Json::array()))
        rows.push_back(Json{{"visit_id", v.value("id", Json())},
                            {"date", v.value("created_at", Json())},
                            {"title", v.value("title", Json())}});
    return FakeAnswer::json(200, rows);
}

namespace {

// The keys under which a patient's record holds what names, reaches or
// describes them: names, phones, notes, letters (a note's own fields, its
// time or author, are not the patient's).
bool fakePatientsPersonalKey(const std::string& key)
{
    static const QSet<QString> keys{
        QStringLiteral("full_name"), QStringLiteral("full_name_ar"), QStringLiteral("full_name_en"),
        QStringLiteral("phone"),     QStringLiteral("notes"),        QStringLiteral("body"),
        QStringLiteral("content"),   QStringLiteral("letter"),       QStringLiteral("referral_reason"),
    };
    return keys.contains(toQString(key));
}

// Walks a record and gathers the texts whose nearest key is a personal one. Arrays hand the flag
// down and objects set it anew per key: in {"notes": [{"body": "Rest", "author": 101}]} the body
// is taken because of its own key, not because it lies under notes.
void fakePatientsCollectTexts(const Json& value, bool personal, QStringList& out)
{
    if (value.is_object()) {
        for (const auto& [key, item] : value.items())
            fakePatientsCollectTexts(item, fakePatientsPersonalKey(key), out);
    } else if (value.is_array()) {
        for (const auto& item : value)
            fakePatientsCollectTexts(item, personal, out);
    } else if (personal && value.is_string()) {
        // Line by line, as a search of a log file reads it.
        for (QString line : toQString(value.get<std::string>()).split(u'\n')) {
            line = line.trimmed();
            // Lines of fewer than four characters after trimming are skipped, so a three-letter
            // name does not appear in the result.
            if (line.size() < 4)
                continue;
            // "+9647701234567" is added twice, as it stands and as "07701234567".
            out << line;
            // A phone is also written locally.
            if (line.startsWith(QLatin1String("+964")))
                out << u'0' + line.mid(4);
        }
    }
}

} // namespace

// Starts each record with the flag off, since no key has been seen yet. Texts from different
// clinics are merged, and a text found several times appears once.
Json FakePatients::personalTexts() const
{
    QStringList texts;
    for (const Clinic& clinic : clinics_)
        for (const Json& p : clinic.patients)
            fakePatientsCollectTexts(p, false, texts);
    texts.removeDuplicates();
    Json out = Json::array();
    for (const QString& t : texts)
        out.push_back(toStd(t));
    return out;
}

} // namespace orv::fake
