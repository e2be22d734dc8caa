/*
 * Plays the referral part of the clinic service over the patient records of FakePatients, holding
 * no list of its own. Clinic routes first pass refuse, then look up the record they need and read
 * or change it in place, so a change shows at once wherever that record is read. Control routes
 * skip that check and let a running service be steered from outside. A reply file takes two steps:
 * attachmentUrl signs a link holding the file id and expiry, and fileBytes recomputes the
 * signature before it serves anything. Both use the same secret and clock, so a link works only
 * with the object that made it.
 */
#include "fake_referrals.h"

#include "fake_contacts.h"
#include "fake_patients.h"
#include "fake_session.h"
#include "sample_files.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QUrlQuery>
#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>

namespace orv::fake {

namespace {

// Converts to UTC first, so the text ends in "Z" whatever zone the clock gives: 10:00 at UTC+3
// becomes 07:00:00.000Z.
std::string fakeReferralsStamp(const QDateTime& at) { return toStd(at.toUTC().toString(Qt::ISODateWithMs)); }

std::string fakeReferralsShareToken()
{
    // The size must stay a multiple of 4, because the generator fills whole 32-bit words: 24 bytes
    // are 6 words. It is also a multiple of 3, so base64 gives exactly 32 characters, and the URL
    // alphabet lets them stand in a link unescaped.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

// An empty list passes; a missing key, which callers hand in as null, does not. Fractions and
// numbers written as text fail too.
bool isIdList(const Json& value)
{
    if (!value.is_array())
        return false;
    for (const Json& id : value) {
        if (!id.is_number_integer())
            return false;
    }
    return true;
}

// Returns a reference into the object, so what callers push lands in the stored record. A missing
// or non-array value is replaced by an empty array, which means that even a lookup may add the
// key.
Json& listAt(Json& object, const char* key)
{
    if (!object.contains(key) || !object[key].is_array())
        object[key] = Json::array();
    return object[key];
}

} // namespace

// The handlers capture this, so the object must stay at its address for as long as the service can
// call them. The secret is drawn anew for each object.
FakeReferrals::FakeReferrals(FakeService& service, FakePatients& patients, const FakeContacts& contacts,
                             const FakeSession* session, const Clock& clock)
    : service_(&service), patients_(&patients), contacts_(&contacts), session_(session), clock_(&clock),
      linkSecret_(QByteArray::fromStdString(fakeReferralsShareToken()))
{
    const QString one = QStringLiteral("/{clinicId}/referrals/{referralId}/");
    service.route(QStringLiteral("POST"), QStringLiteral("/{clinicId}/referrals/"),
                  [this](const FakeRequest& r) { return create(r); });
    service.route(QStringLiteral("GET"), one, [this](const FakeRequest& r) { return read(r); });
    service.route(QStringLiteral("POST"), one + QStringLiteral("revoke/"), [this](const FakeRequest& r) { return revoke(r); });
    service.route(QStringLiteral("GET"), one + QStringLiteral("attachments/{fileId}/url/"),
                  [this](const FakeRequest& r) { return attachmentUrl(r); });
    service.route(QStringLiteral("POST"),
                  QStringLiteral("/{clinicId}/patients/{patientId}/visits/{visitId}/referral-letter-draft/"),
                  [this](const FakeRequest& r) { return letterDraft(r); });
    // The control handlers below never call refuse, so they need neither a session nor a clinic in
    // the path.
    service.control(QStringLiteral("POST"), QStringLiteral("referral-state"),
                    [this](const FakeRequest& r) { return stateControl(r); });
    service.control(QStringLiteral("POST"), QStringLiteral("referral-letters"),
                    [this](const FakeRequest& r) { return letterControl(r); });
    service.control(QStringLiteral("GET"), QStringLiteral("referral-files"),
                    [this](const FakeRequest& r) { return fileBytes(r); });
}

// Without a clinic it searches all of them, as the control route and the tests know only the id.
// The pointer leads into the patient's array and must not be kept across create, whose insert
// shifts the elements.
Json* FakeReferrals::find(qint64 referralId, std::optional<qint64> clinicId) const
{
    const QList<qint64> clinics = clinicId ? QList<qint64>{*clinicId} : patients_->clinicIds();
    for (const qint64 clinic : clinics) {
        for (Json* patient : patients_->patientRecords(clinic)) {
            for (Json& r : listAt(*patient, "referrals")) {
                if (r["id"] == referralId)
                    return &r;
            }
        }
    }
    return nullptr;
}

// Hands out a copy, so later moves do not show in it.
Json FakeReferrals::referral(qint64 referralId) const
{
    const Json* found = find(referralId);
    return found ? *found : Json();
}

bool FakeReferrals::moveTo(qint64 referralId, const QString& state)
{
    // "sent" and "revoked" are left out: create and revoke set those. The current state is not
    // checked, so any referral can be moved to any state listed here.
    static const QStringList states{QStringLiteral("opened"), QStringLiteral("active"), QStringLiteral("in_progress"),
                                    QStringLiteral("declined"), QStringLiteral("expired")};
    Json* r = find(referralId);
    if (!r || !states.contains(state))
        return false;
    (*r)["state"] = toStd(state);
    // Each move to this state adds another note and two more files, even when the referral is
    // already in it.
    if (state == u"in_progress") {
        const QDateTime now = clock_->now();
        // Notes and files of all referrals draw on one counter: the first reply takes 1 for its
        // note and 2 and 3 for its files, the next takes 4, 5 and 6. fileBytes relies on this,
        // since it looks a file up by id alone.
        const qint64 reply = nextReplyId_++;
        listAt(*r, "notes").push_back(Json{{"id", reply},
                                           {"content", "Seen today; the findings are in the attached report."},
                                           {"author_phone", "+9647801112233"},
                                           {"author_display", (*r).value("contact_name", std::string())},
                                           {"created_at", fakeReferralsStamp(now)}});
        const std::string author = (*r).value("contact_name", std::string());
        static const std::pair<const char*, const char*> files[] = {{"reply-photo.png", "image/png"},
                                                                    {"reply-report.pdf", "application/pdf"}};
        for (const auto& [name, type] : files) {
            listAt(*r, "attachments").push_back(Json{{"id", nextReplyId_++},
                                                     {"file_name", name},
                                                     {"mime_type", type},
                                                     {"author_phone", "+9647801112233"},
                                                     {"author_display", author},
                                                     {"created_at", fakeReferralsStamp(now)}});
        }
    }
    return true;
}

// An empty result means carry on. The session is checked before the path, so a caller who is not
// signed in gets the session's error rather than a 404. Without a session object everyone is let
// in. After a pass the clinic id is known to be present, and callers dereference it unchecked.
std::optional<FakeAnswer> FakeReferrals::refuse(const FakeRequest& request) const
{
    if (session_) {
        if (auto user = session_->authenticate(request); !user)
            return user.error();
    }
    if (!request.intParam("clinicId"))
        return FakeAnswer::error(404, "NOT_FOUND");
    return std::nullopt;
}

// A missing id, an unknown one and one of another clinic all give the same 404. On success the
// pointer leads to the live record, which revoke changes directly.
std::expected<Json*, FakeAnswer> FakeReferrals::addressed(const FakeRequest& request) const
{
    if (auto refused = refuse(request))
        return std::unexpected(*refused);
    const auto id = request.intParam("referralId");
    Json* r = id ? find(*id, request.intParam("clinicId")) : nullptr;
    if (!r)
        return std::unexpected(FakeAnswer::error(404, "REFERRAL_NOT_FOUND"));
    return r;
}

// Checks the body, then the contact, then the patient, and takes an id or stores anything only
// when all pass, so a refused request leaves no trace.
FakeAnswer FakeReferrals::create(const FakeRequest& request)
{
    if (auto refused = refuse(request))
        return *refused;
    const qint64 clinicId = *request.intParam("clinicId");
    const Json& body = request.json;
    // The object test must come first, since value() throws on anything else. The null defaults
    // turn a missing key into a 400.
    if (!body.is_object() || !body.value("contact_id", Json()).is_number_integer()
        || !body.value("patient_id", Json()).is_number_integer() || !isIdList(body.value("shared_visits", Json()))
        || !isIdList(body.value("shared_attachments", Json())))
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    const qint64 contactId = body["contact_id"].get<qint64>();
    const Json contact = contacts_->contact(clinicId, contactId);
    // The contact id alone is not enough: the source sent along must match the contact's own.
    if (contact.is_null() || contact["source"] != body.value("contact_source", Json()))
        return FakeAnswer::error(404, "CONTACT_NOT_FOUND");
    Json* patient = patients_->patientRecord(clinicId, body["patient_id"].get<qint64>());
    if (!patient)
        return FakeAnswer::error(404, "PATIENT_NOT_FOUND");
    // One reading of the clock serves both stamps, so expiry lies exactly linkLifetime after
    // creation. The visit and attachment ids are stored as sent, without a look at the patient's
    // file.
    const QDateTime now = clock_->now();
    Json referral{{"id", nextId_++},
                  {"contact_id", contactId},
                  {"contact_name", contact["name"]},
                  {"patient_id", (*patient)["id"]},
                  {"patient_name", patient->value("full_name", Json(std::string()))},
                  {"urgency", body.value("urgency", Json("normal"))},
                  {"letter", body.value("letter", Json(std::string()))},
                  {"state", "sent"},
                  {"token", fakeReferralsShareToken()},
                  {"expires_at", fakeReferralsStamp(now.addSecs(linkLifetime.count()))},
                  {"created_at", fakeReferralsStamp(now)},
                  {"shared_visits", body["shared_visits"]},
                  {"snapshot_erased_at", nullptr},
                  {"shared_attachments", body["shared_attachments"]},
                  {"notes", Json::array()},
                  {"attachments", Json::array()}};
    Json& list = listAt(*patient, "referrals");
    // Inserting at the front keeps the newest first, but moves the older referrals, so pointers to
    // them from find no longer hold.
    list.insert(list.begin(), referral);
    return FakeAnswer::json(201, referral);
}

FakeAnswer FakeReferrals::read(const FakeRequest& request) const
{
    auto found = addressed(request);
    if (!found)
        return found.error();
    return FakeAnswer::json(200, **found);
}

// Every state but "revoked" can be revoked, "declined" and "expired" included. Only the state
// changes; the token and expiry stay in the record.
FakeAnswer FakeReferrals::revoke(const FakeRequest& request)
{
    auto found = addressed(request);
    if (!found)
        return found.error();
    Json& r = **found;
    if (r["state"] == "revoked")
        return FakeAnswer::error(400, "REFERRAL_ALREADY_REVOKED");
    r["state"] = "revoked";
    return FakeAnswer::json(200, Json{{"detail", "revoked"}});
}

// Searches only the addressed referral's files, so a file of another referral gives 404 even
// within the same clinic.
FakeAnswer FakeReferrals::attachmentUrl(const FakeRequest& request) const
{
    auto found = addressed(request);
    if (!found)
        return found.error();
    const auto fileId = request.intParam("fileId");
    for (const Json& file : listAt(**found, "attachments")) {
        if (fileId && file["id"] == *fileId) {
            // Whole seconds since the epoch, as fileBytes compares them: with the default 15
            // minutes, a link made at 1000 carries 1900.
            const qint64 expires = clock_->now().toSecsSinceEpoch() + replyLinkLifetime.count();
            const QString link = QStringLiteral("http://127.0.0.1:%1/__fake/referral-files?file=%2&expires=%3&signature=%4")
                                     .arg(service_->port())
                                     .arg(*fileId)
                                     .arg(expires)
                                     .arg(linkSignature(*fileId, expires));
            return FakeAnswer::json(200, Json{{"url", toStd(link)}});
        }
    }
    return FakeAnswer::error(404, "REFERRAL_ATTACHMENT_NOT_FOUND");
}

// Hashes the secret, id and expiry, and keeps the first 40 hex digits, which is 20 bytes. The
// slashes keep the numbers apart: without them id 1 with expiry 23 would sign the same as id 12
// with expiry 3.
QString FakeReferrals::linkSignature(qint64 fileId, qint64 expires) const
{
    const QByteArray message = linkSecret_ + '/' + QByteArray::number(fileId) + '/' + QByteArray::number(expires);
    return QString::fromLatin1(QCryptographicHash::hash(message, QCryptographicHash::Sha256).toHex().left(40));
}

// Asks for no session and no clinic: the signed link alone opens the file. A missing or malformed
// number reads as 0 and goes through the same signature check.
FakeAnswer FakeReferrals::fileBytes(const FakeRequest& request) const
{
    const QUrlQuery query(request.query);
    const qint64 id = query.queryItemValue(QStringLiteral("file")).toLongLong();
    const qint64 expires = query.queryItemValue(QStringLiteral("expires")).toLongLong();
    // Tested before the expiry, so only a link with a matching signature is told that it has
    // expired.
    if (linkSignature(id, expires) != query.queryItemValue(QStringLiteral("signature")))
        return FakeAnswer::text(403, "SignatureDoesNotMatch", QStringLiteral("text/plain"));
    // The expiry second itself is already too late: a link carrying 1900 works at 1899 and fails
    // at 1900.
    if (clock_->now().toSecsSinceEpoch() >= expires)
        return FakeAnswer::text(403, "Request has expired", QStringLiteral("text/plain"));
    for (const qint64 clinic : patients_->clinicIds()) {
        for (Json* patient : patients_->patientRecords(clinic)) {
            for (Json& r : listAt(*patient, "referrals")) {
                for (const Json& file : listAt(r, "attachments")) {
                    if (file["id"] != id)
                        continue;
                    const QString name = toQString(file.value("file_name", std::string()));
                    // The name's ending picks the sample, in either case; everything else is
                    // served as a PDF.
                    if (name.toLower().endsWith(u".png"))
                        return FakeAnswer::text(200, samplePng(), QStringLiteral("image/png"));
                    return FakeAnswer::text(200, samplePdf(name), QStringLiteral("application/pdf"));
                }
            }
        }
    }
    return FakeAnswer::text(404, "NoSuchKey", QStringLiteral("text/plain"));
}

// Checks run from patient to visit to reason, and the first that fails decides the answer. The
// letter is only returned, not stored in the patient's file.
FakeAnswer FakeReferrals::letterDraft(const FakeRequest& request) const
{
    if (auto refused = refuse(request))
        return *refused;
    const auto patientId = request.intParam("patientId");
    const auto visitId = request.intParam("visitId");
    Json* patient = patientId ? patients_->patientRecord(*request.intParam("clinicId"), *patientId) : nullptr;
    if (!patient)
        return FakeAnswer::error(404, "PATIENT_NOT_FOUND");
    bool visitFound = false;
    for (const Json& v : listAt(*patient, "visits"))
        visitFound = visitFound || (visitId && v["id"] == *visitId);
    if (!visitFound)
        return FakeAnswer::error(404, "VISIT_NOT_FOUND");
    const auto reason = request.jsonText("referral_reason");
    if (!reason)
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    // The failure switch counts only once the request has passed every check, so bad requests keep
    // their own errors. Both values go into one arg call, which fills the places in a single pass:
    // a "%2" inside a patient's name stays as it is.
    FakeAnswer answer = failLetters
        ? FakeAnswer::error(502, "LETTER_GENERATION_FAILED")
        : FakeAnswer::json(200, Json{{"letter", toStd(QStringLiteral("Dear colleague,\n\nI am referring %1 for %2.\n\n"
                                                                     "Kind regards")
                                                          .arg(toQString(patient->value("full_name", std::string())),
                                                               *reason))}});
    // Delays the letter and the 502 alike; the refusals above return without it.
    answer.delay = letterDelay;
    return answer;
}

FakeAnswer FakeReferrals::stateControl(const FakeRequest& request)
{
    const Json& body = request.json;
    const auto state = request.jsonText("state");
    if (!body.is_object() || !body.value("referral_id", Json()).is_number_integer() || !state)
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    // moveTo also returns false for a state outside its list, so that ends in this 404 too.
    if (!moveTo(body["referral_id"].get<qint64>(), *state))
        return FakeAnswer::error(404, "REFERRAL_NOT_FOUND");
    return FakeAnswer::json(200, referral(body["referral_id"].get<qint64>()));
}

// Each key is optional, and one of the wrong type is ignored while the answer stays 200. A setting
// holds for later drafts until it is changed again.
FakeAnswer FakeReferrals::letterControl(const FakeRequest& request)
{
    const Json& body = request.json;
    if (!body.is_object())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    // Negative delays become 0, so -50 means no wait.
    if (body.contains("delay_ms") && body["delay_ms"].is_number_integer())
        letterDelay = std::chrono::milliseconds(std::max<qint64>(0, body["delay_ms"].get<qint64>()));
    if (body.contains("fail") && body["fail"].is_boolean())
        failLetters = body["fail"].get<bool>();
    return FakeAnswer::json(200, Json::object());
}

} // namespace orv::fake
