/*
 * Plays the clinics' labs in memory: labs with their test menus, one catalogue shared by the
 * clinics, and the referrals sent to a lab. A referral is kept as the JSON object its routes
 * answer, and later steps, whether revoke() from the clinic or the lab's side through hook(), edit
 * that object in place. Result files are reached in two steps: fileLink() answers a signed link
 * that expires, and fileBytes() works out the same signature again before it answers. A lab has to
 * be added before a referral can name it.
 */
#include "fake_labs.h"

#include "sample_files.h"

#include "fake_session.h"

#include <QCryptographicHash>
#include <QUrlQuery>

namespace orv::fake {

namespace {

Json lineItems(const Json& json) { return json.is_object() ? json.value("line_items", Json()) : Json(); }

} // namespace

FakeLabs::FakeLabs(FakeService& service, const FakeSession* session, const Clock& clock)
    : service_(&service), session_(session), clock_(&clock)
{
    // Two helpers are needed because a pointer to a const member function is a different type from
    // one to a non-const one. The route's lambda copies handler, since the parameter is gone by
    // the time a request arrives.
    const auto add = [&](const char* method, const char* pattern, FakeAnswer (FakeLabs::*handler)(const FakeRequest&)) {
        service.route(QString::fromLatin1(method), QString::fromLatin1(pattern),
                      [this, handler](const FakeRequest& r) { return (this->*handler)(r); });
    };
    const auto read = [&](const char* method, const char* pattern,
                          FakeAnswer (FakeLabs::*handler)(const FakeRequest&) const) {
        service.route(QString::fromLatin1(method), QString::fromLatin1(pattern),
                      [this, handler](const FakeRequest& r) { return (this->*handler)(r); });
    };
    read("GET", "/{clinicId}/labs/", &FakeLabs::labs);
    add("POST", "/{clinicId}/labs/", &FakeLabs::createLab);
    read("GET", "/{clinicId}/labs/{labId}/tests/", &FakeLabs::menu);
    add("POST", "/{clinicId}/labs/{labId}/tests/{testId}/", &FakeLabs::attach);
    add("DELETE", "/{clinicId}/labs/{labId}/tests/{testId}/", &FakeLabs::detach);
    read("GET", "/lab-tests/", &FakeLabs::search);
    add("POST", "/lab-tests/", &FakeLabs::createTest);
    read("GET", "/{clinicId}/patients/{patientId}/lab-referrals/", &FakeLabs::patientReferrals);
    add("POST", "/{clinicId}/lab-referrals/", &FakeLabs::createReferral);
    read("GET", "/{clinicId}/lab-referrals/{referralId}/", &FakeLabs::getReferral);
    add("POST", "/{clinicId}/lab-referrals/{referralId}/revoke/", &FakeLabs::revoke);
    read("GET", "/{clinicId}/lab-referrals/{referralId}/attachments/{fileId}/url/", &FakeLabs::fileLink);
    service.control(QStringLiteral("GET"), QStringLiteral("lab-files"),
                    [this](const FakeRequest& r) { return fileBytes(r); });
    service.control(QStringLiteral("POST"), QStringLiteral("lab-referral"),
                    [this](const FakeRequest& r) { return hook(r); });
}

qint64 FakeLabs::addLab(qint64 clinicId, const QString& name, const QString& phone, const QList<qint64>& menu)
{
    const qint64 id = nextLabId_++;
    labs_.append(Lab{id, clinicId, name, phone, menu});
    return id;
}

qint64 FakeLabs::addCatalogueTest(const QString& name, const std::optional<QString>& code)
{
    const qint64 id = nextTestId_++;
    catalogue_.append(Test{id, name, code});
    return id;
}

QList<qint64> FakeLabs::menuOf(qint64 labId) const
{
    for (const Lab& lab : labs_) {
        if (lab.id == labId)
            return lab.menu;
    }
    return {};
}

Json FakeLabs::referral(qint64 id) const
{
    const auto it = referrals_.constFind(id);
    return it == referrals_.cend() ? Json() : it->json;
}

QString FakeLabs::now() const { return clock_->now().toUTC().toString(Qt::ISODateWithMs); }

// Looks at the token only. Numbers in the path are read by the handlers, and the catalogue routes
// have no clinic at all.
std::optional<FakeAnswer> FakeLabs::refuse(const FakeRequest& r) const
{
    if (session_) {
        if (auto user = session_->authenticate(r); !user)
            return user.error();
    }
    return std::nullopt;
}

// Clinic and lab must both match, so a lab of another clinic is treated as unknown. The pointer
// leads into labs_ and must not be kept across addLab(), which can move the entries.
const FakeLabs::Lab* FakeLabs::labOf(const FakeRequest& r) const
{
    const auto clinic = r.intParam("clinicId");
    const auto id = r.intParam("labId");
    for (const Lab& lab : labs_) {
        if (clinic && id && lab.clinicId == *clinic && lab.id == *id)
            return &lab;
    }
    return nullptr;
}

FakeLabs::Lab* FakeLabs::labOf(const FakeRequest& r)
{
    return const_cast<Lab*>(static_cast<const FakeLabs*>(this)->labOf(r));
}

// Null also when the referral belongs to another clinic, so callers answer 404 without telling the
// two cases apart.
FakeLabs::Referral* FakeLabs::referralOf(const FakeRequest& r)
{
    const auto clinic = r.intParam("clinicId");
    const auto id = r.intParam("referralId");
    if (!clinic || !id)
        return nullptr;
    auto it = referrals_.find(*id);
    return it == referrals_.end() || it->clinicId != *clinic ? nullptr : &*it;
}

const FakeLabs::Test* FakeLabs::test(qint64 id) const
{
    for (const Test& t : catalogue_) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

Json FakeLabs::testJson(const Test& t) const
{
    return Json{{"id", t.id}, {"name", toStd(t.name)}, {"code", t.code ? Json(toStd(*t.code)) : Json()}};
}

FakeAnswer FakeLabs::labs(const FakeRequest& r) const
{
    if (auto refused = refuse(r))
        return *refused;
    const auto clinic = r.intParam("clinicId");
    Json out = Json::array();
    for (const Lab& lab : labs_) {
        if (clinic && lab.clinicId == *clinic)
            out.push_back(Json{{"id", lab.id}, {"name", toStd(lab.name)}, {"phone", toStd(lab.phone)}});
    }
    return FakeAnswer::json(200, out);
}

FakeAnswer FakeLabs::createLab(const FakeRequest& r)
{
    if (auto refused = refuse(r))
        return *refused;
    const auto name = r.jsonText("name");
    const auto phone = r.jsonText("phone");
    // The phone has to be in international form already: one that starts with 0 is refused with
    // 400, not converted.
    if (!name || name->trimmed().isEmpty() || !phone || !phone->startsWith(u'+'))
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    const qint64 id = addLab(*r.intParam("clinicId"), *name, *phone);
    return FakeAnswer::json(201, Json{{"id", id}, {"name", toStd(*name)}, {"phone", toStd(*phone)}});
}

FakeAnswer FakeLabs::menu(const FakeRequest& r) const
{
    if (auto refused = refuse(r))
        return *refused;
    const Lab* lab = labOf(r);
    if (!lab)
        return FakeAnswer::error(404, "LAB_NOT_FOUND");
    Json out = Json::array();
    for (const qint64 id : lab->menu) {
        if (const Test* t = test(id))
            out.push_back(testJson(*t));
    }
    return FakeAnswer::json(200, out);
}

FakeAnswer FakeLabs::attach(const FakeRequest& r)
{
    if (auto refused = refuse(r))
        return *refused;
    Lab* lab = labOf(r);
    const auto testId = r.intParam("testId");
    if (!lab || !testId || !test(*testId))
        return FakeAnswer::error(404, "LAB_TEST_NOT_FOUND");
    // Attaching a test that is already on the menu answers 201 again and adds no second entry.
    // detach() builds on that: it removes one entry, which has to be the only one.
    if (!lab->menu.contains(*testId))
        lab->menu.append(*testId);
    return FakeAnswer::json(201, Json::object());
}

FakeAnswer FakeLabs::detach(const FakeRequest& r)
{
    if (auto refused = refuse(r))
        return *refused;
    Lab* lab = labOf(r);
    const auto testId = r.intParam("testId");
    // removeOne() does the removal inside the condition, so it has to come last, after the tests
    // that make lab and testId usable. A test that is not on the menu, or was already detached,
    // ends in the 404.
    if (!lab || !testId || !lab->menu.removeOne(*testId))
        return FakeAnswer::error(404, "LAB_TEST_NOT_FOUND");
    return FakeAnswer{204, Json(), QByteArray()};
}

FakeAnswer FakeLabs::search(const FakeRequest& r) const
{
    if (auto refused = refuse(r))
        return *refused;
    // FullyDecoded turns "blood%20count" into "blood count" before the comparison. A missing or
    // empty q is contained in each name, so the whole catalogue comes back.
    const QString q = QUrlQuery(r.query).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    Json out = Json::array();
    for (const Test& t : catalogue_) {
        if (t.name.contains(q, Qt::CaseInsensitive) || (t.code && t.code->contains(q, Qt::CaseInsensitive)))
            out.push_back(testJson(t));
    }
    return FakeAnswer::json(200, out);
}

FakeAnswer FakeLabs::createTest(const FakeRequest& r)
{
    if (auto refused = refuse(r))
        return *refused;
    const auto name = r.jsonText("name");
    const auto code = r.jsonText("code");
    if (!name || name->trimmed().isEmpty() || !code)
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    const qint64 id = addCatalogueTest(*name, code->isEmpty() ? std::nullopt : code);
    return FakeAnswer::json(201, testJson(*test(id)));
}

FakeAnswer FakeLabs::patientReferrals(const FakeRequest& r) const
{
    if (auto refused = refuse(r))
        return *refused;
    const auto clinic = r.intParam("clinicId");
    const auto patient = r.intParam("patientId");
    Json out = Json::array();
    // Newest first, as the service lists them.
    for (auto it = referralOrder_.crbegin(); it != referralOrder_.crend(); ++it) {
        // Creation order lives in referralOrder_, so whatever inserts into referrals_ must append
        // there too, or the referral can be opened by id but is missing from this list.
        const Referral& referral = referrals_[*it];
        if (clinic && patient && referral.clinicId == *clinic && referral.patientId == *patient)
            out.push_back(referral.json);
    }
    return FakeAnswer::json(200, out);
}

// Checks the whole body before it stores the referral, so a refused request leaves none behind;
// only the item ids taken on the way are used up. Tests are looked up in the catalogue, not on the
// lab's menu. Each line becomes either a catalogue test or a free text given as
// "test_name_override".
FakeAnswer FakeLabs::createReferral(const FakeRequest& r)
{
    if (auto refused = refuse(r))
        return *refused;
    const Json& body = r.json;
    const qint64 clinic = *r.intParam("clinicId");
    // value() with a null default makes a missing field fail the same type test as one of the
    // wrong kind, so the get() calls on these fields meet only the types they ask for.
    if (!body.is_object() || !body.value("lab_id", Json()).is_number_integer() ||
        !body.value("patient_id", Json()).is_number_integer() || !body.value("urgency", Json()).is_string())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    const qint64 labId = body["lab_id"].get<qint64>();
    const Lab* lab = nullptr;
    for (const Lab& l : labs_) {
        if (l.id == labId && l.clinicId == clinic)
            lab = &l;
    }
    if (!lab)
        return FakeAnswer::error(400, "LAB_NOT_FOUND");
    const Json lines = lineItems(body);
    if (!lines.is_array() || lines.empty())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    Json items = Json::array();
    for (const Json& line : lines) {
        if (!line.is_object())
            return FakeAnswer::error(400, "VALIDATION_ERROR");
        Json item{{"id", nextItemId_++}};
        // The key's presence decides: a line with a null "lab_test_id" is refused as an unknown
        // test even when it also has an override.
        if (line.contains("lab_test_id")) {
            const Json& id = line["lab_test_id"];
            const Test* t = id.is_number_integer() ? test(id.get<qint64>()) : nullptr;
            if (!t)
                return FakeAnswer::error(400, "LAB_TEST_NOT_FOUND");
            item["lab_test"] = t->id;
            item["test_name"] = toStd(t->name);
            item["test_name_override"] = Json();
        } else if (line.value("test_name_override", Json()).is_string()) {
            item["lab_test"] = Json();
            item["test_name"] = line["test_name_override"];
            item["test_name_override"] = line["test_name_override"];
        } else {
            return FakeAnswer::error(400, "VALIDATION_ERROR");
        }
        item["notes"] = line.value("notes", Json());
        items.push_back(std::move(item));
    }
    const qint64 id = nextReferralId_++;
    // The first 24 of the 40 hex digits of a hash over the id and "lab". It depends on the id
    // alone, so the same id gives the same token on each run.
    const QByteArray token = QCryptographicHash::hash(QByteArray(QByteArray::number(id) + "lab"), QCryptographicHash::Sha1).toHex();
    Json json{{"id", id},
              {"lab_id", labId},
              {"lab_name", toStd(lab->name)},
              {"patient_id", body["patient_id"]},
              {"visit_id", body.value("visit_id", Json())},
              {"urgency", body["urgency"]},
              {"notes", body.value("notes", Json())},
              {"status", "sent"},
              {"token", token.left(24).toStdString()},
              {"expires_at", toStd(clock_->now().toUTC().addSecs(referralLifetime.count()).toString(Qt::ISODateWithMs))},
              {"created_at", toStd(now())},
              {"line_items", std::move(items)},
              {"lab_notes", Json::array()},
              {"lab_attachments", Json::array()}};
    // The object is stored as the routes answer it; clinic and patient are kept beside it for the
    // lookups in referralOf() and patientReferrals().
    referrals_.insert(id, Referral{clinic, body["patient_id"].get<qint64>(), json, {}});
    referralOrder_.append(id);
    return FakeAnswer::json(201, json);
}

FakeAnswer FakeLabs::getReferral(const FakeRequest& r) const
{
    if (auto refused = refuse(r))
        return *refused;
    // The lookup is non-const, and the cast lets this const handler share it. In return the
    // handler must only read through the pointer.
    Referral* referral = const_cast<FakeLabs*>(this)->referralOf(r);
    if (!referral)
        return FakeAnswer::error(404, "LAB_REFERRAL_NOT_FOUND");
    return FakeAnswer::json(200, referral->json);
}

FakeAnswer FakeLabs::revoke(const FakeRequest& r)
{
    if (auto refused = refuse(r))
        return *refused;
    Referral* referral = referralOf(r);
    if (!referral)
        return FakeAnswer::error(404, "LAB_REFERRAL_NOT_FOUND");
    const std::string status = referral->json["status"].get<std::string>();
    // A referral that is sent, viewed or has results can be revoked; a second revoke finds
    // "revoked" and answers 400.
    if (status == "revoked" || status == "expired")
        return FakeAnswer::error(400, "LAB_REFERRAL_NOT_REVOCABLE");
    referral->json["status"] = "revoked";
    return FakeAnswer::json(200, Json{{"status", "revoked"}});
}

FakeAnswer FakeLabs::fileLink(const FakeRequest& r) const
{
    if (auto refused = refuse(r))
        return *refused;
    Referral* referral = const_cast<FakeLabs*>(this)->referralOf(r);
    const auto fileId = r.intParam("fileId");
    if (!referral || !fileId)
        return FakeAnswer::error(404, "LAB_ATTACHMENT_NOT_FOUND");
    for (const File& file : referral->files) {
        if (file.id != *fileId)
            continue;
        // The expiry goes into the link as a plain number and into the signature as well, so
        // fileBytes() can check it without a record of the links given out.
        const qint64 expires = clock_->now().toSecsSinceEpoch() + linkLifetime.count();
        const QString link = QStringLiteral("http://127.0.0.1:%1/__fake/lab-files?file=%2&expires=%3&signature=%4")
                                 .arg(service_->port())
                                 .arg(file.id)
                                 .arg(expires)
                                 .arg(linkSignature(file, expires));
        return FakeAnswer::json(200, Json{{"url", toStd(link)}});
    }
    return FakeAnswer::error(404, "LAB_ATTACHMENT_NOT_FOUND");
}

// Hashes the file's own signature followed by the expiry and keeps 40 of the 64 hex digits.
// fileLink() and fileBytes() must both come through here, or the links handed out would no longer
// match.
QString FakeLabs::linkSignature(const File& file, qint64 expires)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(file.signature.toLatin1() + QByteArray::number(expires)), QCryptographicHash::Sha256)
            .toHex()
            .left(40));
}

// Stores a referral dated by the caller. An unknown lab returns 0 and stores nothing; unknown
// tests are passed over, which can leave no line items. Listing follows the order of calls, not
// createdAt, so the oldest has to be added first. An old createdAt can put "expires_at" in the
// past while "status" stays "sent", since the date alone does not change the status.
qint64 FakeLabs::addReferral(qint64 clinicId, qint64 patientId, std::optional<qint64> visitId, qint64 labId,
                             const QString& urgency, const QString& notes, const QList<qint64>& testIds,
                             const QDateTime& createdAt)
{
    const Lab* lab = nullptr;
    for (const Lab& l : labs_)
        if (l.id == labId)
            lab = &l;
    if (!lab)
        return 0;
    Json items = Json::array();
    for (const qint64 testId : testIds) {
        const Test* t = test(testId);
        if (!t)
            continue;
        items.push_back(Json{{"id", nextItemId_++}, {"lab_test", t->id}, {"test_name", toStd(t->name)},
                             {"test_name_override", Json()}, {"notes", Json()}});
    }
    const qint64 id = nextReferralId_++;
    Json json{{"id", id},
              {"lab_id", labId},
              {"lab_name", toStd(lab->name)},
              {"patient_id", patientId},
              {"visit_id", visitId ? Json(*visitId) : Json()},
              {"urgency", toStd(urgency)},
              {"notes", notes.isEmpty() ? Json() : Json(toStd(notes))},
              {"status", "sent"},
              {"token", "demo"},
              {"expires_at", toStd(createdAt.toUTC().addSecs(referralLifetime.count()).toString(Qt::ISODateWithMs))},
              {"created_at", toStd(createdAt.toUTC().toString(Qt::ISODateWithMs))},
              {"line_items", std::move(items)},
              {"lab_notes", Json::array()},
              {"lab_attachments", Json::array()}};
    referrals_.insert(id, Referral{clinicId, patientId, json, {}});
    referralOrder_.append(id);
    return id;
}

// Takes no access token: the signature in the link stands in for it. File ids are drawn from one
// counter for all referrals, so the id alone finds the file.
FakeAnswer FakeLabs::fileBytes(const FakeRequest& r) const
{
    const QUrlQuery query(r.query);
    const qint64 id = query.queryItemValue(QStringLiteral("file")).toLongLong();
    const QString signature = query.queryItemValue(QStringLiteral("signature"));
    const qint64 expires = query.queryItemValue(QStringLiteral("expires")).toLongLong();
    for (const Referral& referral : referrals_) {
        for (const File& file : referral.files) {
            if (file.id != id)
                continue;
            // The signature is checked before the expiry, so a link with an altered expiry is
            // answered as a mismatch, not as expired. At the very second of expires the link is
            // already refused.
            if (linkSignature(file, expires) != signature)
                return FakeAnswer::text(403, "SignatureDoesNotMatch", QStringLiteral("text/plain"));
            if (clock_->now().toSecsSinceEpoch() >= expires)
                return FakeAnswer::text(403, "Request has expired", QStringLiteral("text/plain"));
            // The bytes are not stored with the file; the name's ending picks a sample, and a name
            // without one of these image endings gets a PDF.
            const QString lower = file.name.toLower();
            if (lower.endsWith(u".png"))
                return FakeAnswer::text(200, samplePng(), QStringLiteral("image/png"));
            if (lower.endsWith(u".jpg") || lower.endsWith(u".jpeg"))
                return FakeAnswer::text(200, sampleJpeg(), QStringLiteral("image/jpeg"));
            return FakeAnswer::text(200, samplePdf(file.name), QStringLiteral("application/pdf"));
        }
    }
    return FakeAnswer::text(404, "NoSuchKey", QStringLiteral("text/plain"));
}

bool FakeLabs::markViewed(qint64 referralId)
{
    auto it = referrals_.find(referralId);
    if (it == referrals_.end())
        return false;
    it->json["status"] = "viewed";
    return true;
}

// Each call adds to what is there, and the status becomes "results_added" even when both lists are
// empty.
bool FakeLabs::addResults(qint64 referralId, const QStringList& notes, const QStringList& fileNames)
{
    auto it = referrals_.find(referralId);
    if (it == referrals_.end())
        return false;
    for (const QString& note : notes)
        it->json["lab_notes"].push_back(Json{{"id", nextNoteId_++}, {"content", toStd(note)}, {"created_at", toStd(now())}});
    for (const QString& name : fileNames) {
        const qint64 id = nextFileId_++;
        const QString signature = QString::fromLatin1(
            QCryptographicHash::hash(QByteArray(QByteArray::number(id) + name.toUtf8()), QCryptographicHash::Sha256).toHex());
        // Each file is recorded twice under one id: in files, where fileLink() and fileBytes()
        // find it, and in the JSON that clients read. With one of the two missing, a client would
        // see an attachment it cannot open or never learn of it.
        it->files.append(File{id, name, signature});
        it->json["lab_attachments"].push_back(Json{{"id", id},
                                                   {"file_name", toStd(name)},
                                                   {"storage_key", toStd(QStringLiteral("lab-results/%1/%2").arg(referralId).arg(name))},
                                                   {"created_at", toStd(now())}});
    }
    it->json["status"] = "results_added";
    return true;
}

// Changes the status alone; "expires_at" keeps its date.
bool FakeLabs::expire(qint64 referralId)
{
    auto it = referrals_.find(referralId);
    if (it == referrals_.end())
        return false;
    it->json["status"] = "expired";
    return true;
}

// Lets a control request play the lab's part: viewing the referral, adding results or letting it
// run out. "revoked" is not accepted here, as the clinic's own route sets it. The answer is the
// whole referral after the change.
FakeAnswer FakeLabs::hook(const FakeRequest& r)
{
    const Json& j = r.json;
    if (!j.is_object() || !j.value("referral_id", Json()).is_number_integer() || !j.value("status", Json()).is_string())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    const qint64 id = j["referral_id"].get<qint64>();
    const std::string status = j["status"].get<std::string>();
    const auto texts = [&](const char* key) {
        QStringList out;
        // A missing key gives an empty list, and entries that are no text are dropped without a
        // refusal.
        for (const Json& v : j.value(key, Json::array()))
            if (v.is_string())
                out << toQString(v.get<std::string>());
        return out;
    };
    bool known = false;
    if (status == "viewed")
        known = markViewed(id);
    else if (status == "results_added")
        known = addResults(id, texts("notes"), texts("files"));
    else if (status == "expired")
        known = expire(id);
    else
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    return known ? FakeAnswer::json(200, referral(id)) : FakeAnswer::error(404, "LAB_REFERRAL_NOT_FOUND");
}

} // namespace orv::fake
