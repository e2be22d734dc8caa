#include "fake_labs.h"

#include "fake_session.h"

#include <QCryptographicHash>
#include <QUrlQuery>

namespace orv::fake {

namespace {

// Small real images, so a viewer has something to decode.
const char kPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x30\x00\x00\x00\x20"
    "\x08\x02\x00\x00\x00\xdb\xb6\x6c\x4b\x00\x00\x00\x09\x70\x48\x59\x73\x00\x00\x0e\xc4\x00\x00\x0e"
    "\xc4\x01\x95\x2b\x0e\x1b\x00\x00\x01\x19\x49\x44\x41\x54\x58\x85\xcd\x94\x6b\x8a\x03\x31\x0c\x83"
    "\x25\xe5\x3a\xbd\xeb\x9e\x60\xcf\xea\xfe\xb0\x9d\xa4\x69\x77\x19\x4a\x0b\x82\x21\x68\xe2\x47\xec"
    "\x7c\xc4\xbc\xfd\xfe\x0c\xc6\x60\x0c\x40\x8c\x01\x2c\x4d\x0c\xc4\x20\x84\x43\xd7\xaf\x7a\xb3\x74"
    "\x87\x0b\xbb\x8e\x41\x5c\xce\x1f\x12\x43\x80\x00\x12\x02\xc4\xd4\xb9\x19\x02\x88\x10\x21\x84\x38"
    "\xf5\xe1\x1f\x64\x39\x0b\x41\xa0\x72\xd6\x5a\xfe\x25\x76\x53\x87\xcc\xfc\x02\x94\x66\x6e\xe6\xbd"
    "\xb2\x15\xc9\xa7\x75\x86\x6c\x95\x2d\x13\x63\x35\xc6\x6e\xac\x2b\xe3\x96\x9f\x5b\x7e\x12\x7a\xec"
    "\xe6\x3c\x9e\x5b\x8b\x67\xe4\xd4\xdb\x65\x3c\xfa\xff\x5d\xd9\x8b\xfc\x5d\x99\x11\xac\x5e\x6d\x60"
    "\xa5\x36\x82\xc5\x46\xe6\x02\x2b\x85\x11\xac\x6c\xcc\x08\xd6\x44\x66\x02\xab\x8e\x33\x82\x95\x9f"
    "\x11\xac\xf5\xca\x4c\x60\xf5\x1c\xb2\x81\x95\xfe\x46\xb0\x32\xd0\x07\x56\x35\x66\x04\xab\x4d\x36"
    "\xb0\xd2\xd3\x08\x56\x21\x73\x82\xc5\x9e\x43\x1e\xb0\x26\xb2\x2b\xb0\x4e\x22\x5f\x80\x55\x8d\x5d"
    "\x84\xf5\xdf\x95\x7c\x0a\x56\xe6\x34\x82\xd5\x73\xc8\x06\x56\x7a\x1a\xc1\xca\xfc\x46\xb0\x7a\x0e"
    "\xb9\xc0\xe2\x42\x66\x02\xab\x5e\xd9\x17\x60\x3d\xdd\xd6\x35\x58\x3d\x87\x3e\x0f\x8b\xef\xc1\x02"
    "\xc4\xb8\x03\xe1\x3c\x37\x06\xbf\x62\x50\x10\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
constexpr int kPngSize = 359;

const char kJpeg[] =
    "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x01\x00\x60\x00\x60\x00\x00\xff\xdb\x00\x43"
    "\x00\x0a\x07\x07\x08\x07\x06\x0a\x08\x08\x08\x0b\x0a\x0a\x0b\x0e\x18\x10\x0e\x0d\x0d\x0e\x1d\x15"
    "\x16\x11\x18\x23\x1f\x25\x24\x22\x1f\x22\x21\x26\x2b\x37\x2f\x26\x29\x34\x29\x21\x22\x30\x41\x31"
    "\x34\x39\x3b\x3e\x3e\x3e\x25\x2e\x44\x49\x43\x3c\x48\x37\x3d\x3e\x3b\xff\xdb\x00\x43\x01\x0a\x0b"
    "\x0b\x0e\x0d\x0e\x1c\x10\x10\x1c\x3b\x28\x22\x28\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b"
    "\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b"
    "\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\x3b\xff\xc0\x00\x11\x08\x00\x20\x00\x30\x03"
    "\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xc4\x00\x1f\x00\x00\x01\x05\x01\x01\x01\x01\x01\x01\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\xff\xc4\x00\xb5\x10\x00"
    "\x02\x01\x03\x03\x02\x04\x03\x05\x05\x04\x04\x00\x00\x01\x7d\x01\x02\x03\x00\x04\x11\x05\x12\x21"
    "\x31\x41\x06\x13\x51\x61\x07\x22\x71\x14\x32\x81\x91\xa1\x08\x23\x42\xb1\xc1\x15\x52\xd1\xf0\x24"
    "\x33\x62\x72\x82\x09\x0a\x16\x17\x18\x19\x1a\x25\x26\x27\x28\x29\x2a\x34\x35\x36\x37\x38\x39\x3a"
    "\x43\x44\x45\x46\x47\x48\x49\x4a\x53\x54\x55\x56\x57\x58\x59\x5a\x63\x64\x65\x66\x67\x68\x69\x6a"
    "\x73\x74\x75\x76\x77\x78\x79\x7a\x83\x84\x85\x86\x87\x88\x89\x8a\x92\x93\x94\x95\x96\x97\x98\x99"
    "\x9a\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xc2\xc3\xc4\xc5\xc6"
    "\xc7\xc8\xc9\xca\xd2\xd3\xd4\xd5\xd6\xd7\xd8\xd9\xda\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xf1"
    "\xf2\xf3\xf4\xf5\xf6\xf7\xf8\xf9\xfa\xff\xc4\x00\x1f\x01\x00\x03\x01\x01\x01\x01\x01\x01\x01\x01"
    "\x01\x00\x00\x00\x00\x00\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\xff\xc4\x00\xb5\x11\x00"
    "\x02\x01\x02\x04\x04\x03\x04\x07\x05\x04\x04\x00\x01\x02\x77\x00\x01\x02\x03\x11\x04\x05\x21\x31"
    "\x06\x12\x41\x51\x07\x61\x71\x13\x22\x32\x81\x08\x14\x42\x91\xa1\xb1\xc1\x09\x23\x33\x52\xf0\x15"
    "\x62\x72\xd1\x0a\x16\x24\x34\xe1\x25\xf1\x17\x18\x19\x1a\x26\x27\x28\x29\x2a\x35\x36\x37\x38\x39"
    "\x3a\x43\x44\x45\x46\x47\x48\x49\x4a\x53\x54\x55\x56\x57\x58\x59\x5a\x63\x64\x65\x66\x67\x68\x69"
    "\x6a\x73\x74\x75\x76\x77\x78\x79\x7a\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x92\x93\x94\x95\x96\x97"
    "\x98\x99\x9a\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xc2\xc3\xc4"
    "\xc5\xc6\xc7\xc8\xc9\xca\xd2\xd3\xd4\xd5\xd6\xd7\xd8\xd9\xda\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea"
    "\xf2\xf3\xf4\xf5\xf6\xf7\xf8\xf9\xfa\xff\xda\x00\x0c\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00\x11"
    "\x6a\x74\x5a\x6a\x2d\x4e\x8b\x44\xe4\x7c\xfd\x38\x0e\x45\xa9\xd1\x69\xa8\xb5\x3a\x2d\x71\xce\x47"
    "\x7d\x38\x0e\x45\xa9\xd1\x69\xa8\xb5\x3a\x2d\x72\x4e\x47\x7d\x38\x18\x28\xb5\x3a\x2d\x31\x16\xa7"
    "\x45\xae\xf9\xc8\xf2\xe9\xc0\x7a\x2d\x4e\x8b\x4c\x45\xa9\xd1\x6b\x92\x72\x3b\xe9\xc0\x7a\x2d\x4e"
    "\x8b\x4c\x45\xa9\xd1\x6b\x8e\x72\x3b\xe9\xc0\xff\xd9";
constexpr int kJpegSize = 709;

QByteArray pdfBytes(const QString& title)
{
    const QByteArray text = title.toLatin1().replace('(', ' ').replace(')', ' ').replace('\\', ' ');
    const QByteArray content = "BT /F1 18 Tf 72 720 Td (" + text + ") Tj ET";
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

Json lineItems(const Json& json) { return json.is_object() ? json.value("line_items", Json()) : Json(); }

} // namespace

FakeLabs::FakeLabs(FakeService& service, const FakeSession* session, const Clock& clock)
    : service_(&service), session_(session), clock_(&clock)
{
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

std::optional<FakeAnswer> FakeLabs::refuse(const FakeRequest& r) const
{
    if (session_) {
        if (auto user = session_->authenticate(r); !user)
            return user.error();
    }
    return std::nullopt;
}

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
    if (!lab || !testId || !lab->menu.removeOne(*testId))
        return FakeAnswer::error(404, "LAB_TEST_NOT_FOUND");
    return FakeAnswer{204, Json(), QByteArray()};
}

FakeAnswer FakeLabs::search(const FakeRequest& r) const
{
    if (auto refused = refuse(r))
        return *refused;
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
        const Referral& referral = referrals_[*it];
        if (clinic && patient && referral.clinicId == *clinic && referral.patientId == *patient)
            out.push_back(referral.json);
    }
    return FakeAnswer::json(200, out);
}

FakeAnswer FakeLabs::createReferral(const FakeRequest& r)
{
    if (auto refused = refuse(r))
        return *refused;
    const Json& body = r.json;
    const qint64 clinic = *r.intParam("clinicId");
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
    referrals_.insert(id, Referral{clinic, body["patient_id"].get<qint64>(), json, {}});
    referralOrder_.append(id);
    return FakeAnswer::json(201, json);
}

FakeAnswer FakeLabs::getReferral(const FakeRequest& r) const
{
    if (auto refused = refuse(r))
        return *refused;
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

QString FakeLabs::linkSignature(const File& file, qint64 expires)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray(file.signature.toLatin1() + QByteArray::number(expires)), QCryptographicHash::Sha256)
            .toHex()
            .left(40));
}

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
            if (linkSignature(file, expires) != signature)
                return FakeAnswer::text(403, "SignatureDoesNotMatch", QStringLiteral("text/plain"));
            if (clock_->now().toSecsSinceEpoch() >= expires)
                return FakeAnswer::text(403, "Request has expired", QStringLiteral("text/plain"));
            const QString lower = file.name.toLower();
            if (lower.endsWith(u".png"))
                return FakeAnswer::text(200, QByteArray(kPng, kPngSize), QStringLiteral("image/png"));
            if (lower.endsWith(u".jpg") || lower.endsWith(u".jpeg"))
                return FakeAnswer::text(200, QByteArray(kJpeg, kJpegSize), QStringLiteral("image/jpeg"));
            return FakeAnswer::text(200, pdfBytes(file.name), QStringLiteral("application/pdf"));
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
        it->files.append(File{id, name, signature});
        it->json["lab_attachments"].push_back(Json{{"id", id},
                                                   {"file_name", toStd(name)},
                                                   {"storage_key", toStd(QStringLiteral("lab-results/%1/%2").arg(referralId).arg(name))},
                                                   {"created_at", toStd(now())}});
    }
    it->json["status"] = "results_added";
    return true;
}

bool FakeLabs::expire(qint64 referralId)
{
    auto it = referrals_.find(referralId);
    if (it == referrals_.end())
        return false;
    it->json["status"] = "expired";
    return true;
}

FakeAnswer FakeLabs::hook(const FakeRequest& r)
{
    const Json& j = r.json;
    if (!j.is_object() || !j.value("referral_id", Json()).is_number_integer() || !j.value("status", Json()).is_string())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    const qint64 id = j["referral_id"].get<qint64>();
    const std::string status = j["status"].get<std::string>();
    const auto texts = [&](const char* key) {
        QStringList out;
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
