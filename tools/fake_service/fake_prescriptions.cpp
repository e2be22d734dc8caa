/*
 * Answers the prescription routes from one in-memory list, where a prescription's stage is read
 * from its JSON: a draft has null "signed_at" and "revoked_at", and signing and then revoking fill
 * them in. A route handler first settles who is calling, then finds the entry the path names, then
 * checks its stage, and the first check that fails decides the error. The edit routes share these
 * checks through physicianEdit and editableDraft, which builds on it. Handlers change the stored
 * JSON in place, while prescriptions are answered from a copy that a test may reshape.
 */
#include "fake_prescriptions.h"

#include "fake_session.h"

#include <QByteArray>
#include <QDateTime>
#include <QRandomGenerator>

namespace orv::fake {

namespace {

// UTC with milliseconds, the same format send() uses to parse "expires_at" back, so the two must
// change together.
std::string stamp(const QDateTime& at) { return toStd(at.toUTC().toString(Qt::ISODateWithMs)); }

// None when the parameter is missing or not a number; an empty result compares unequal to every
// stored id, so the lookups below simply find nothing.
std::optional<qint64> idParam(const FakeRequest& request, const char* name)
{
    bool ok = false;
    const qint64 value = request.params.value(QLatin1String(name)).toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::string shareToken()
{
    // 24 bytes are six 32-bit words, which fillRange overwrites completely, so the buffer may
    // start uninitialised. The length must stay a multiple of 4 for that; in base64 it gives 32
    // characters.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

// The contains() test has to come first: reading a missing key of a const object is undefined.
bool isText(const Json& line, const char* key) { return line.contains(key) && line[key].is_string(); }

} // namespace

// The route handlers capture this, so the object must stay at its address and outlive the requests
// the service handles; the clock is kept by pointer too.
FakePrescriptions::FakePrescriptions(FakeService& service, const FakeSession* session, const Clock& clock)
    : session_(session), clock_(&clock)
{
    const QString one = QStringLiteral("/{clinicId}/patients/{patientId}/visits/{visitId}/prescriptions/{id}/");
    service.route(QStringLiteral("GET"), QStringLiteral("/{clinicId}/patients/{patientId}/prescriptions/"),
                  [this](const FakeRequest& r) { return list(r); });
    service.route(QStringLiteral("POST"), QStringLiteral("/{clinicId}/patients/{patientId}/visits/{visitId}/prescriptions/"),
                  [this](const FakeRequest& r) { return create(r); });
    service.route(QStringLiteral("PATCH"), one, [this](const FakeRequest& r) { return update(r); });
    service.route(QStringLiteral("POST"), one + QStringLiteral("sign/"), [this](const FakeRequest& r) { return signRoute(r); });
    service.route(QStringLiteral("POST"), one + QStringLiteral("revoke/"), [this](const FakeRequest& r) { return revoke(r); });
    service.route(QStringLiteral("POST"), one + QStringLiteral("send/"), [this](const FakeRequest& r) { return send(r); });
}

// Seeding skips the caller and physician checks and records 0 as the author. Malformed lines do
// not fail here: the prescription is stored with an empty "line_items".
qint64 FakePrescriptions::add(qint64 clinicId, qint64 patientId, qint64 visitId, const Json& lines,
                              const QDateTime& createdAt, std::optional<QDateTime> signedAt)
{
    Stored stored{clinicId, patientId, visitId, 0, Json::object(), {}};
    const qint64 id = nextId_++;
    stored.json = Json{{"id", id},
                       {"visit", visitId},
                       {"created_by", 0},
                       {"signed_at", nullptr},
                       {"revoked_at", nullptr},
                       {"created_at", stamp(createdAt)},
                       {"token", nullptr},
                       {"expires_at", nullptr},
                       {"line_items", lineItems(lines, nextLineId_).value_or(Json::array())}};
    // Token and expiry count from the given time, so with the default lifetime a prescription
    // seeded as signed 31 days ago has a link that expired a day ago.
    if (signedAt)
        sign(stored, *signedAt);
    stored_.append(std::move(stored));
    return id;
}

// Returns the stored object itself, so a test sees the service's state without `reshape` applied.
Json FakePrescriptions::prescription(qint64 id) const
{
    for (const Stored& s : stored_) {
        if (s.json["id"] == id)
            return s.json;
    }
    return Json();
}

// Counts accepted sends only, as refused ones are not recorded; an unknown id also gives 0.
int FakePrescriptions::sendsOf(qint64 id) const
{
    for (const Stored& s : stored_) {
        if (s.json["id"] == id)
            return int(s.sentAtMs.size());
    }
    return 0;
}

// Path ids are checked before the token, so a path with a bad clinic or patient id gets 404 even
// without a login. Later code relies on both ids being readable once this succeeds.
std::expected<FakePrescriptions::Caller, FakeAnswer> FakePrescriptions::caller(const FakeRequest& request) const
{
    if (!idParam(request, "clinicId") || !idParam(request, "patientId"))
        return std::unexpected(FakeAnswer::error(404, "NOT_FOUND"));
    if (!session_)
        return Caller{};
    const auto user = session_->authenticate(request);
    if (!user)
        return std::unexpected(user.error());
    return Caller{*user, session_->isPhysician(*user)};
}

// All four ids must match, so a real prescription asked for under another patient or visit is a
// 404. The pointer leads into stored_ and must not be kept across an append.
std::expected<FakePrescriptions::Stored*, FakeAnswer> FakePrescriptions::addressed(const FakeRequest& request)
{
    const auto clinic = idParam(request, "clinicId");
    const auto patient = idParam(request, "patientId");
    const auto visit = idParam(request, "visitId");
    const auto id = idParam(request, "id");
    for (Stored& s : stored_) {
        if (id && s.json["id"] == *id && s.clinicId == clinic && s.patientId == patient && s.visitId == visit)
            return &s;
    }
    return std::unexpected(FakeAnswer::error(404, "PRESCRIPTION_NOT_FOUND"));
}

// Lines as a request sends them, as the service stores and answers them;
// none when one is malformed.
std::optional<Json> FakePrescriptions::lineItems(const Json& requested, qint64& nextLineId) const
{
    if (!requested.is_array())
        return std::nullopt;
    Json out = Json::array();
    for (const Json& line : requested) {
        if (!line.is_object())
            return std::nullopt;
        for (const char* key : {"dose", "dosage_form", "frequency", "duration", "notes"}) {
            if (!isText(line, key))
                return std::nullopt;
        }
        // Exactly one of the two keys must be there: the comparison is true when both or neither
        // are, and the line is refused.
        const bool catalogue = line.contains("drug_id");
        if (catalogue == line.contains("drug_name_override"))
            return std::nullopt;
        if (catalogue && !line["drug_id"].is_number_integer())
            return std::nullopt;
        if (!catalogue && !isText(line, "drug_name_override"))
            return std::nullopt;
        Json stored = Json::object();
        stored["id"] = nextLineId++;
        if (catalogue) {
            const qint64 drug = line["drug_id"].get<qint64>();
            stored["drug"] = drug;
            // Without a lookup, or for a drug it does not know, the line keeps its drug id and
            // gets an empty name.
            const auto name = drugNames_ ? drugNames_(drug) : std::nullopt;
            stored["drug_name"] = toStd(name.value_or(QString()));
            stored["drug_name_override"] = nullptr;
        } else {
            stored["drug"] = nullptr;
            stored["drug_name"] = "";
            stored["drug_name_override"] = line["drug_name_override"];
        }
        for (const char* key : {"dose", "dosage_form", "frequency", "duration", "notes"})
            stored[key] = line[key];
        out.push_back(std::move(stored));
    }
    return out;
}

void FakePrescriptions::sign(Stored& stored, const QDateTime& at)
{
    stored.json["signed_at"] = stamp(at);
    stored.json["token"] = shareToken();
    stored.json["expires_at"] = stamp(at.addSecs(linkLifetime.count()));
}

// Works on a copy, so whatever `reshape` drops stays in the store and later rules still see it.
FakeAnswer FakePrescriptions::answer(int status, const Json& prescription) const
{
    Json body = prescription;
    if (reshape)
        reshape(body);
    return FakeAnswer::json(status, std::move(body));
}

FakeAnswer FakePrescriptions::list(const FakeRequest& request) const
{
    const auto who = caller(request);
    if (!who)
        return who.error();
    const auto clinic = idParam(request, "clinicId");
    const auto patient = idParam(request, "patientId");
    Json out = Json::array();
    for (const Stored& s : stored_) {
        // Each element goes through answer() for its reshaped body; the array around them is left
        // alone. Drafts and revoked prescriptions are listed too, and any authenticated caller may
        // read them.
        if (s.clinicId == clinic && s.patientId == patient)
            out.push_back(answer(200, s.json).body);
    }
    return FakeAnswer::json(200, std::move(out));
}

std::optional<Json> FakePrescriptions::requestedLines(const FakeRequest& request)
{
    if (!request.json.is_object() || !request.json.contains("line_items"))
        return std::nullopt;
    // Ids are drawn from a copy of the counter and kept only on success. With the counter at 5, a
    // request whose second line is malformed uses 5 for its first line and is dropped, and the
    // next valid request starts at 5 again.
    qint64 nextLine = nextLineId_;
    auto lines = lineItems(request.json["line_items"], nextLine);
    if (lines)
        nextLineId_ = nextLine;
    return lines;
}

// The physician check comes last, so a caller who is not a physician gets 404 for an unknown
// prescription and 403 only for an existing one.
std::expected<FakePrescriptions::Stored*, FakeAnswer> FakePrescriptions::physicianEdit(const FakeRequest& request)
{
    const auto who = caller(request);
    if (!who)
        return std::unexpected(who.error());
    const auto target = addressed(request);
    if (!target)
        return target;
    if (!who->physician)
        return std::unexpected(FakeAnswer::error(403, "PRESCRIPTION_DOCTOR_REQUIRED"));
    return target;
}

std::expected<FakePrescriptions::Stored*, FakeAnswer> FakePrescriptions::editableDraft(const FakeRequest& request)
{
    const auto target = physicianEdit(request);
    // Signed and revoked prescriptions get the same error code.
    if (target && (!(*target)->json["signed_at"].is_null() || !(*target)->json["revoked_at"].is_null()))
        return std::unexpected(FakeAnswer::error(400, "PRESCRIPTION_ALREADY_SIGNED"));
    return target;
}

FakeAnswer FakePrescriptions::create(const FakeRequest& request)
{
    const auto who = caller(request);
    if (!who)
        return who.error();
    const auto visit = idParam(request, "visitId");
    if (!visit)
        return FakeAnswer::error(404, "VISIT_NOT_FOUND");
    if (!who->physician)
        return FakeAnswer::error(403, "PRESCRIPTION_DOCTOR_REQUIRED");
    const auto lines = requestedLines(request);
    if (!lines)
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    const qint64 id = nextId_++;
    // caller() has already refused paths whose clinic or patient id cannot be read, so both can be
    // dereferenced here.
    Stored stored{*idParam(request, "clinicId"), *idParam(request, "patientId"), *visit, who->userId, Json(), {}};
    stored.json = Json{{"id", id},           {"visit", *visit},    {"created_by", who->userId},
                       {"signed_at", nullptr}, {"revoked_at", nullptr}, {"created_at", stamp(clock_->now())},
                       {"token", nullptr},    {"expires_at", nullptr}, {"line_items", *lines}};
    stored_.append(stored);
    return answer(201, stored.json);
}

FakeAnswer FakePrescriptions::update(const FakeRequest& request)
{
    const auto target = editableDraft(request);
    if (!target)
        return target.error();
    Stored& s = **target;
    const auto lines = requestedLines(request);
    if (!lines)
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    // The whole list is replaced, and even unchanged lines come back under new ids.
    s.json["line_items"] = *lines;
    return answer(200, s.json);
}

FakeAnswer FakePrescriptions::signRoute(const FakeRequest& request)
{
    const auto target = editableDraft(request);
    if (!target)
        return target.error();
    Stored& s = **target;
    sign(s, clock_->now());
    return answer(200, s.json);
}

FakeAnswer FakePrescriptions::revoke(const FakeRequest& request)
{
    const auto target = physicianEdit(request);
    if (!target)
        return target.error();
    Stored& s = **target;
    // Tested before "signed_at", because revoking leaves that key, the token and the expiry in
    // place.
    if (!s.json["revoked_at"].is_null())
        return FakeAnswer::error(400, "PRESCRIPTION_ALREADY_REVOKED");
    if (s.json["signed_at"].is_null())
        return FakeAnswer::error(400, "PRESCRIPTION_NOT_SIGNED");
    s.json["revoked_at"] = stamp(clock_->now());
    return answer(200, s.json);
}

// Needs no physician: any authenticated caller may send a signed prescription.
FakeAnswer FakePrescriptions::send(const FakeRequest& request)
{
    const auto who = caller(request);
    if (!who)
        return who.error();
    const auto target = addressed(request);
    if (!target)
        return target.error();
    Stored& s = **target;
    if (!s.json["revoked_at"].is_null())
        return FakeAnswer::error(400, "PRESCRIPTION_ALREADY_REVOKED");
    if (s.json["signed_at"].is_null())
        return FakeAnswer::error(400, "PRESCRIPTION_NOT_SIGNED");
    const QDateTime now = clock_->now();
    // "expires_at" is text whenever "signed_at" is set, since sign() writes both.
    const auto expires = QDateTime::fromString(toQString(s.json["expires_at"].get<std::string>()), Qt::ISODateWithMs);
    // A link whose expiry equals the current time already counts as expired.
    if (!(expires > now))
        return FakeAnswer::error(400, "PRESCRIPTION_TOKEN_EXPIRED");
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // With the default 300 seconds, a send 299,999 ms after the last is refused and one at 300,000
    // ms passes. A refused attempt is not recorded, so retrying does not lengthen the wait.
    if (!s.sentAtMs.isEmpty() && nowMs - s.sentAtMs.last() < qint64(sendInterval.count()) * 1000)
        return FakeAnswer::error(429, "PRESCRIPTION_SEND_RATE_LIMITED");
    s.sentAtMs.append(nowMs);
    return FakeAnswer::json(200, Json{{"detail", "sent"}});
}

} // namespace orv::fake
