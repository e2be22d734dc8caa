/*
 * Answers a clinic's sync requests (blueprint, patients, visits) and takes recorded values, all
 * out of one in-memory record per clinic. Setters fill the records, and the constructor binds each
 * route to a handler. A handler first calls refuse(), then reads the clinic; those that name a
 * patient look it up through patientOf(). upload() is the route that writes readings: the first
 * use of an idempotency key changes a visit or a patient, which later reads then show, and calls
 * the accepted listener.
 */
#include "fake_clinical.h"

#include "fake_session.h"

#include <QDateTime>
#include <QRegularExpression>

namespace orv::fake {

namespace {

QString nowStamp() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// The parameter is auto because Visit is a private nested type that a free function cannot name.
// With withPatient the object carries the patient's id; without it, it carries closed_at, which is
// null while the visit is open.
Json visitJson(const auto& v, bool withPatient)
{
    Json out = Json::object();
    if (withPatient)
        out["patient_id"] = v.patientId;
    out["visit_id"] = v.visitId;
    out["created_at"] = toStd(v.createdAt);
    if (!withPatient)
        out["closed_at"] = v.closedAt ? Json(toStd(*v.closedAt)) : Json();
    out["properties"] = v.properties;
    return out;
}

// "weight_v1" writes "weight"; both date-of-birth components write one key.
QString propertyOf(const QString& componentId)
{
    // Any "dob_" component maps to one key, so a later date of birth replaces the earlier one
    // whichever component sent it.
    if (componentId.startsWith(QLatin1String("dob_")))
        return QStringLiteral("date_of_birth");
    static const QRegularExpression suffix(QStringLiteral("_v\\d+$"));
    // remove() edits in place, hence the copy. The pattern is anchored at the end: "weight_v12"
    // gives "weight", and an id without a version suffix stays as it is.
    return QString(componentId).remove(suffix);
}

// Keeps one entry per key: a match gets the new value and time and keeps its other fields,
// otherwise a full entry is appended. timeKey differs by owner, "recorded_at" on a visit and
// "updated_at" on a patient.
void putProperty(Json& list, const QString& key, const Json& value, const char* timeKey, const std::string& at)
{
    for (auto& p : list) {
        if (p.value("property_key", std::string()) == toStd(key)) {
            p["value"] = value;
            p[timeKey] = at;
            return;
        }
    }
    list.push_back(Json{{"property_key", toStd(key)}, {"value", value}, {"quality_tier", "measured"},
                        {timeKey, at}, {"readable", true}});
}

} // namespace

// The handlers capture this, so the object must stay in place for as long as the service can call
// them.
FakeClinical::FakeClinical(FakeService& service, const FakeSession* session) : session_(session)
{
    const QString get = QStringLiteral("GET");
    service.route(get, QStringLiteral("/{clinicId}/sync/blueprint/"),
                  [this](const FakeRequest& r) { return blueprint(r); });
    service.route(get, QStringLiteral("/{clinicId}/sync/patients/"),
                  [this](const FakeRequest& r) { return workingSet(r); });
    service.route(get, QStringLiteral("/{clinicId}/sync/visits/"),
                  [this](const FakeRequest& r) { return currentVisits(r); });
    service.route(get, QStringLiteral("/{clinicId}/sync/patients/{patientId}/"),
                  [this](const FakeRequest& r) { return patient(r); });
    service.route(get, QStringLiteral("/{clinicId}/sync/patients/{patientId}/visits/"),
                  [this](const FakeRequest& r) { return visitHistory(r); });
    service.route(QStringLiteral("POST"), QStringLiteral("/{clinicId}/patients/{patientId}/data-entry-events/"),
                  [this](const FakeRequest& r) { return upload(r); });
    // For a tester: {"clinic": n, "stages": [...]} is what the clinic collects
    // from now on, under a new tag.
    service.control(QStringLiteral("POST"), QStringLiteral("blueprint"), [this](const FakeRequest& r) {
        const Json& body = r.json;
        if (!body.is_object() || !body.contains("clinic") || !body["clinic"].is_number_integer() ||
            !body.contains("stages") || !body["stages"].is_array())
            return FakeAnswer::error(400, "VALIDATION_ERROR");
        const qint64 clinic = body["clinic"].get<qint64>();
        // The quotes are part of the tag. The counter rises before use, so the first change gives
        // "tester-1", and each further one a new tag that no longer matches what a client holds.
        setBlueprint(clinic, body["stages"], QStringLiteral("\"tester-%1\"").arg(++blueprintTags_));
        return FakeAnswer::json(200, Json::object());
    });
}

// Replaces both parts together. Leaving the tag out clears the old one, and the blueprint is then
// sent in full on each request.
void FakeClinical::setBlueprint(qint64 clinicId, Json stages, std::optional<QString> etag)
{
    clinics_[clinicId].stages = std::move(stages);
    clinics_[clinicId].etag = std::move(etag);
}

void FakeClinical::addPatient(qint64 clinicId, qint64 patientId, bool inWorkingSet, Json properties)
{
    // insert() replaces a record with the same id, properties included. Visits are kept apart from
    // patients and stay.
    clinics_[clinicId].patients.insert(patientId, Patient{inWorkingSet, std::move(properties)});
}

void FakeClinical::openVisit(qint64 clinicId, qint64 patientId, qint64 visitId, const QString& createdAt)
{
    clinics_[clinicId].visits.append(Visit{patientId, visitId, createdAt, std::nullopt, Json::array()});
}

bool FakeClinical::hasVisit(qint64 clinicId, qint64 visitId) const
{
    // value() gives an empty clinic for an unknown id, where operator[] would add one.
    for (const auto& v : clinics_.value(clinicId).visits)
        if (v.visitId == visitId)
            return true;
    return false;
}

void FakeClinical::closeVisit(qint64 clinicId, qint64 visitId, const QString& closedAt)
{
    // A visit that is already closed keeps its first closing time.
    for (auto& v : clinics_[clinicId].visits)
        if (v.visitId == visitId && !v.closedAt)
            v.closedAt = closedAt;
}

// Returns a pointer into the stored map, or to one shared empty record for a patient who only has
// a file. Use it before the clinic's patients change. Null means neither the records nor the
// lookup know the patient.
const FakeClinical::Patient* FakeClinical::patientOf(qint64 clinicId, qint64 patientId) const
{
    static const Patient kFileOnly{false, Json::array()};
    const auto clinic = clinics_.constFind(clinicId);
    if (clinic != clinics_.constEnd()) {
        const auto it = clinic->patients.constFind(patientId);
        if (it != clinic->patients.constEnd())
            return &*it;
    }
    return patientLookup_ && patientLookup_(clinicId, patientId) ? &kFileOnly : nullptr;
}

// Null tells "no record here" from a record with an empty list; a patient known only by file gives
// null too.
Json FakeClinical::patientProperties(qint64 clinicId, qint64 patientId) const
{
    const auto clinic = clinics_.constFind(clinicId);
    if (clinic == clinics_.constEnd() || !clinic->patients.contains(patientId))
        return Json();
    return clinic->patients.value(patientId).properties;
}

// An empty result means go on. The token is checked before the path, so a caller without a valid
// one gets the session's error even for a bad clinic id. Once this passes, handlers may
// dereference id(request, "clinicId"). A clinic without records is not refused; it reads as empty.
std::optional<FakeAnswer> FakeClinical::refuse(const FakeRequest& request) const
{
    if (session_) {
        if (auto user = session_->authenticate(request); !user)
            return user.error();
    }
    if (!id(request, "clinicId"))
        return FakeAnswer::error(404, "NOT_FOUND");
    return std::nullopt;
}

std::optional<qint64> FakeClinical::id(const FakeRequest& request, const char* name) const
{
    bool ok = false;
    // ok turns false for empty or non-numeric text and for a number that does not fit 64 bits.
    const qint64 value = request.params.value(QLatin1String(name)).toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

FakeAnswer FakeClinical::blueprint(const FakeRequest& request) const
{
    if (auto refused = refuse(request))
        return *refused;
    const Clinic clinic = clinics_.value(*id(request, "clinicId"));
    // The whole header must equal the current tag for a 304. A clinic without a tag skips the
    // comparison.
    if (clinic.etag && request.headers.value(u"if-none-match") == clinic.etag)
        return FakeAnswer::json(304, Json());
    FakeAnswer answer = FakeAnswer::json(200, Json{{"stages", clinic.stages}});
    if (clinic.etag)
        answer.headers.add(QStringLiteral("ETag"), *clinic.etag);
    return answer;
}

FakeAnswer FakeClinical::workingSet(const FakeRequest& request) const
{
    if (auto refused = refuse(request))
        return *refused;
    const Clinic clinic = clinics_.value(*id(request, "clinicId"));
    Json patients = Json::array();
    // QMap iterates by key, so patients come in ascending id order.
    for (auto it = clinic.patients.cbegin(); it != clinic.patients.cend(); ++it) {
        if (it->inWorkingSet)
            patients.push_back(Json{{"patient_id", it.key()}, {"properties", it->properties}});
    }
    return FakeAnswer::json(200, Json{{"generated_at", toStd(nowStamp())}, {"patients", patients}});
}

FakeAnswer FakeClinical::currentVisits(const FakeRequest& request) const
{
    if (auto refused = refuse(request))
        return *refused;
    const Clinic clinic = clinics_.value(*id(request, "clinicId"));
    Json visits = Json::array();
    for (const auto& v : clinic.visits) {
        if (!v.closedAt && clinic.patients.value(v.patientId).inWorkingSet)
            visits.push_back(visitJson(v, true));
    }
    return FakeAnswer::json(200, Json{{"generated_at", toStd(nowStamp())}, {"visits", visits}});
}

FakeAnswer FakeClinical::patient(const FakeRequest& request) const
{
    if (auto refused = refuse(request))
        return *refused;
    const auto patientId = id(request, "patientId");
    const Patient* known = patientId ? patientOf(*id(request, "clinicId"), *patientId) : nullptr;
    if (!known)
        return FakeAnswer::error(404, "PATIENT_NOT_FOUND");
    return FakeAnswer::json(200, Json{{"patient_id", *patientId}, {"properties", known->properties}});
}

FakeAnswer FakeClinical::visitHistory(const FakeRequest& request) const
{
    if (auto refused = refuse(request))
        return *refused;
    const Clinic clinic = clinics_.value(*id(request, "clinicId"));
    const auto patientId = id(request, "patientId");
    if (!patientId || !patientOf(*id(request, "clinicId"), *patientId))
        return FakeAnswer::error(404, "PATIENT_NOT_FOUND");
    Json results = Json::array();
    // Visits come in the order they were opened, closed and open alike, up to 20.
    for (const auto& v : clinic.visits) {
        if (v.patientId == *patientId && results.size() < 20)
            results.push_back(visitJson(v, false));
    }
    const auto total = qint64(results.size());
    return FakeAnswer::json(200, Json{{"total", total}, {"page", 1}, {"page_size", 20}, {"results", results}});
}

// Checks the event, then the patient, and only then counts and applies it, so a refused upload
// leaves no trace.
FakeAnswer FakeClinical::upload(const FakeRequest& request)
{
    if (auto refused = refuse(request))
        return *refused;
    const auto key = request.jsonText("idempotency_key");
    const auto componentId = request.jsonText("component_id");
    const auto recordedAt = request.jsonText("recorded_at");
    const Json& body = request.json;
    // Each contains() must come before its operator[], because reading a missing key of a const
    // Json is undefined.
    if (!key || !componentId || !recordedAt || !body.contains("value") || !body["value"].is_object() ||
        !body.contains("component_version") || !body["component_version"].is_number_integer())
        return FakeAnswer::json(400, Json{{"code", "VALIDATION_ERROR"}, {"title", "Malformed data entry event"}});
    const qint64 clinicId = *id(request, "clinicId");
    const auto patientId = id(request, "patientId");
    if (!patientId || !patientOf(clinicId, *patientId))
        return FakeAnswer::json(404, Json{{"code", "PATIENT_NOT_FOUND"}, {"title", "No such patient"}});
    // A patient known only by file gets a record outside the working set here. Without it,
    // patients[...] below would create a default one, which is inside the working set.
    if (!hasPatient(clinicId, *patientId))
        addPatient(clinicId, *patientId, false);
    // Taken after addPatient(), which may insert a clinic into the hash and so invalidate an
    // earlier reference.
    Clinic& clinic = clinics_[clinicId];

    // Repeats count as well: the same key sent twice gives uploadsOf() 2 but one entry in
    // acceptedKeys().
    ++uploads_[*key];
    if (!accepted_.contains(*key)) {
        accepted_.append(*key);
        const QString property = propertyOf(*componentId);
        Visit* visit = nullptr;
        if (body.contains("client_visit_id")) {
            // Without a break, the patient's most recently added open visit wins. If none is open,
            // visit stays null and the value goes to the patient.
            for (auto& v : clinic.visits) {
                if (v.patientId == *patientId && !v.closedAt)
                    visit = &v;
            }
        }
        if (visit)
            putProperty(visit->properties, property, body["value"], "recorded_at", toStd(*recordedAt));
        // A height is measured in a visit but holds for the patient until it
        // grows stale, so it is the patient's too.
        if (!visit || property == QLatin1String("height"))
            putProperty(clinic.patients[*patientId].properties, property, body["value"], "updated_at",
                        toStd(*recordedAt));
        // Runs after the value is stored, so the listener can already read it back, and not at all
        // for a repeated key.
        if (acceptedListener_)
            acceptedListener_(*id(request, "clinicId"), *patientId, property, body["value"]);
    }
    return FakeAnswer::json(201, Json{{"idempotency_key", toStd(*key)}, {"status", "accepted"}});
}

} // namespace orv::fake
