/*
 * Lets a physician read and narrow a clinic's clinical settings, held as one JSON document per
 * clinic. setDocument() must come first, since a clinic without a document is answered 404. Each
 * change passes refuse(), is checked in full against the stored document, and only then written,
 * so a refused request alters nothing. Changes end in answer(), which refreshes the
 * inherits_defaults flag before sending the document. The last part builds the demo document.
 */
#include "fake_clinical_settings.h"

#include "demo_accounts.h"
#include "fake_session.h"

#include <set>

namespace orv::fake {

namespace {

// The roles a request may name. Cells of other roles, such as "owner" in the demo, are sent out
// but never changed by a request.
const char* const kRoles[] = {"doctor", "medical_assistant", "secretary"};

bool knownRole(const std::string& role)
{
    for (const char* r : kRoles) {
        if (role == r)
            return true;
    }
    return false;
}

// Returns a pointer into the list so that the caller edits the stored row itself; null when no
// item has the key.
Json* findByKey(Json& list, const char* keyName, const std::string& key)
{
    for (auto& item : list) {
        if (item.value(keyName, std::string()) == key)
            return &item;
    }
    return nullptr;
}

// The collected set the defaults give.
bool inheritsDefaults(const Json& doc)
{
    // A missing flag counts as false on both sides. The document is const here, so the keys read
    // with [] must exist.
    for (const auto& stage : doc["collected_properties"]["stages"]) {
        for (const auto& p : stage["properties"]) {
            if (p.value("collected", false) != p.value("default_on", false))
                return false;
        }
    }
    return true;
}

// Takes the stored document by reference because it also updates it: the flag is worked out from
// the current properties, so no change has to maintain it by hand.
FakeAnswer answer(Json& doc)
{
    doc["collected_properties"]["inherits_defaults"] = inheritsDefaults(doc);
    return FakeAnswer::json(200, doc);
}

} // namespace

FakeClinicalSettings::FakeClinicalSettings(FakeService& service, const FakeSession& session) : session_(&session)
{
    const QString base = QStringLiteral("/{clinicId}/settings/clinical/");
    const QString properties = base + QStringLiteral("properties/");
    service.route(QStringLiteral("GET"), base, [this](const FakeRequest& r) { return get(r); });
    service.route(QStringLiteral("PUT"), properties, [this](const FakeRequest& r) { return setProperties(r); });
    service.route(QStringLiteral("DELETE"), properties, [this](const FakeRequest& r) { return resetProperties(r); });
    service.route(QStringLiteral("PUT"), base + QStringLiteral("stages/{stage}/"), [this](const FakeRequest& r) {
        // In order: the list to search, the field that identifies a row, the path parameter
        // holding its value, and the body key with the roles.
        return setRoles(r, "stages", "stage", "stage", "write_roles");
    });
    service.route(QStringLiteral("PUT"), base + QStringLiteral("collections/{collection}/"), [this](const FakeRequest& r) {
        return setRoles(r, "collections", "collection", "collection", "read_roles");
    });
}

// Overwrites any "collected" and "granted" the given document carries. Calling it again for a
// clinic discards the changes made through the routes.
void FakeClinicalSettings::setDocument(qint64 clinicId, Json document)
{
    for (auto& stage : document["collected_properties"]["stages"]) {
        for (auto& p : stage["properties"])
            p["collected"] = p.value("default_on", false);
    }
    for (const char* rows : {"stages", "collections"}) {
        for (auto& row : document[rows]) {
            for (auto& cell : row["cells"])
                cell["granted"] = cell.value("default", false);
        }
    }
    documents_.insert(clinicId, std::move(document));
    // Called only to set inherits_defaults on the stored copy; the answer itself is dropped.
    answer(documents_[clinicId]);
}

Json FakeClinicalSettings::document(qint64 clinicId) const { return documents_.value(clinicId); }

// The order decides the error: first the session's own, then 403 for a user who is not a
// physician, then 404. Once it passes, the clinic id is valid and has a document, so
// documents_[...] in the handlers finds an entry and never creates one.
std::optional<FakeAnswer> FakeClinicalSettings::refuse(const FakeRequest& request) const
{
    const auto user = session_->authenticate(request);
    if (!user)
        return user.error();
    if (!session_->isPhysician(*user))
        return FakeAnswer::error(403, "DOCTOR_REQUIRED");
    const auto clinic = request.intParam("clinicId");
    if (!clinic || !documents_.contains(*clinic))
        return FakeAnswer::error(404, "NOT_FOUND");
    return std::nullopt;
}

FakeAnswer FakeClinicalSettings::get(const FakeRequest& request) const
{
    if (auto refused = refuse(request))
        return *refused;
    // The stored flag is already current, because setDocument() and each successful change go
    // through answer().
    return FakeAnswer::json(200, documents_.value(*request.intParam("clinicId")));
}

// The list is the whole new set, not a difference: a property left out stops being collected. With
// the demo document, ["weight"] keeps weight and turns off date of birth, height and the rest.
FakeAnswer FakeClinicalSettings::setProperties(const FakeRequest& request)
{
    if (auto refused = refuse(request))
        return *refused;
    // A body that is not an object and a missing key both become null, which fails the array check
    // below.
    const Json keys = request.json.is_object() ? request.json.value("property_keys", Json()) : Json();
    if (!keys.is_array())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    std::set<std::string> wanted;
    for (const auto& k : keys) {
        if (!k.is_string())
            return FakeAnswer::error(400, "VALIDATION_ERROR");
        wanted.insert(k.get<std::string>());
    }
    // This refers to the stored document, so nothing may be written until every check has passed.
    Json& doc = documents_[*request.intParam("clinicId")];
    std::set<std::string> offered;
    bool changes = false;
    for (const auto& stage : doc["collected_properties"]["stages"]) {
        for (const auto& p : stage["properties"]) {
            const std::string key = p.value("property_key", std::string());
            offered.insert(key);
            // A property that is off by default cannot be turned on: asking for the demo's "waist"
            // ends here.
            if (wanted.count(key) && !p.value("default_on", false))
                return FakeAnswer::error(400, "CLINIC_SETTING_INVALID");
            if (p.value("collected", false) != bool(wanted.count(key)))
                changes = true;
        }
    }
    // Needs the complete offered set, so it follows the loop. It also precedes the test for
    // changes, so an unknown key is reported as invalid even when nothing else would change.
    for (const auto& key : wanted) {
        if (!offered.count(key))
            return FakeAnswer::error(400, "CLINIC_SETTING_INVALID");
    }
    if (!changes)
        return FakeAnswer::error(400, "CLINIC_SETTING_INERT");
    for (auto& stage : doc["collected_properties"]["stages"]) {
        for (auto& p : stage["properties"])
            p["collected"] = bool(wanted.count(p.value("property_key", std::string())));
    }
    return answer(doc);
}

FakeAnswer FakeClinicalSettings::resetProperties(const FakeRequest& request)
{
    if (auto refused = refuse(request))
        return *refused;
    Json& doc = documents_[*request.intParam("clinicId")];
    // A reset that would change nothing is refused, as in setProperties().
    if (inheritsDefaults(doc))
        return FakeAnswer::error(400, "CLINIC_SETTING_INERT");
    for (auto& stage : doc["collected_properties"]["stages"]) {
        for (auto& p : stage["properties"])
            p["collected"] = p.value("default_on", false);
    }
    return answer(doc);
}

// Shared by stages and collections. The roles are the whole new set for one row. On the demo's
// examination stage, ["doctor"] is accepted and withdraws the medical assistant; adding
// "secretary" to the defaults is invalid because her default is off; ["medical_assistant"] is
// invalid because the doctor's cell is forced; ["doctor", "medical_assistant"] changes nothing and
// is inert.
FakeAnswer FakeClinicalSettings::setRoles(const FakeRequest& request, const char* rows, const char* keyName,
                                          const char* param, const char* bodyKey)
{
    if (auto refused = refuse(request))
        return *refused;
    Json& doc = documents_[*request.intParam("clinicId")];
    Json* row = findByKey(doc[rows], keyName, toStd(request.params.value(QLatin1String(param))));
    if (!row)
        return FakeAnswer::error(404, "NOT_FOUND");
    const Json roles = request.json.is_object() ? request.json.value(bodyKey, Json()) : Json();
    if (!roles.is_array())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    std::set<std::string> wanted;
    for (const auto& r : roles) {
        if (!r.is_string() || !knownRole(r.get<std::string>()))
            return FakeAnswer::error(400, "CLINIC_SETTING_INVALID");
        wanted.insert(r.get<std::string>());
    }
    bool changes = false;
    for (const auto& cell : (*row)["cells"]) {
        const std::string role = cell.value("role", std::string());
        // A role outside kRoles cannot appear in the request, so its absence must not be taken as
        // a wish to withdraw it.
        if (!knownRole(role))
            continue;
        const bool want = wanted.count(role) > 0;
        // Limits apply only to cells that would change, so repeating a forced cell's current value
        // is accepted.
        if (want != cell.value("granted", false)) {
            // Beyond the defaults, or a fixed cell.
            if ((want && !cell.value("default", false)) || cell.value("forced", false))
                return FakeAnswer::error(400, "CLINIC_SETTING_INVALID");
            changes = true;
        }
    }
    // The loop above visits existing cells only. A role the row has no cell for, like the
    // secretary in the demo's past medical history, is caught here.
    for (const auto& role : wanted) {
        bool hasCell = false;
        for (const auto& cell : (*row)["cells"])
            hasCell = hasCell || cell.value("role", std::string()) == role;
        if (!hasCell)
            return FakeAnswer::error(400, "CLINIC_SETTING_INVALID");
    }
    if (!changes)
        return FakeAnswer::error(400, "CLINIC_SETTING_INERT");
    for (auto& cell : (*row)["cells"]) {
        const std::string role = cell.value("role", std::string());
        // Cells of other roles keep the grant they had.
        if (knownRole(role))
            cell["granted"] = wanted.count(role) > 0;
    }
    return answer(doc);
}

// ---- demo

namespace {

// Starts "collected" equal to "default_on". A description left out becomes JSON null.
Json property(const char* key, const char* en, const char* ar, const char* collection, bool defaultOn,
              const char* relevance, Json descriptionEn = nullptr, Json descriptionAr = nullptr)
{
    return Json{{"property_key", key},         {"label_en", en},         {"label_ar", ar},
                {"description_en", std::move(descriptionEn)}, {"description_ar", std::move(descriptionAr)},
                {"collection", collection},    {"collected", defaultOn}, {"default_on", defaultOn},
                {"relevance", relevance}};
}

// isDefault fills both "granted" and "default"; forced marks a cell that requests cannot change.
Json cell(const char* role, bool isDefault, bool forced = false)
{
    return Json{{"role", role}, {"granted", isDefault}, {"default", isDefault}, {"forced", forced}};
}

// keyName is "stage" or "collection" and must match the field that setRoles() searches by.
Json row(const char* keyName, const char* key, const char* en, const char* ar, Json cells, Json descriptionEn = nullptr)
{
    return Json{{keyName, key},       {"label_en", en},        {"label_ar", ar},
                {"description_en", std::move(descriptionEn)}, {"description_ar", nullptr},
                {"cells", std::move(cells)}};
}

Json demoDocument()
{
    const Json stages = Json::array(
        {Json{{"stage", "check_in"}, {"label_en", "Check-in"}, {"label_ar", "الاستقبال"},
              {"properties", Json::array({property("date_of_birth", "Date of birth", "تاريخ الميلاد", "history", true,
                                                   "universal"),
                                          property("occupation", "Occupation", "المهنة", "history", false, "optional")})}},
         Json{{"stage", "examination"}, {"label_en", "Examination"}, {"label_ar", "الفحص"},
              {"properties",
               Json::array({property("weight", "Weight", "الوزن", "vitals", true, "universal"),
                            property("height", "Height", "الطول", "vitals", true, "universal"),
                            property("systolic_bp", "Blood pressure", "ضغط الدم", "vitals", true, "specialty",
                                     "Systolic and diastolic, in mmHg.", "الانقباضي والانبساطي بالمليمتر زئبقي."),
                            property("heart_rate", "Heart rate", "معدل النبض", "vitals", true, "optional"),
                            property("temperature", "Temperature", "الحرارة", "vitals", false, "optional"),
                            property("waist", "Waist circumference", "", "vitals", false, "optional")})}},
         Json{{"stage", "past_medical_history"}, {"label_en", "Past medical history"}, {"label_ar", "التاريخ المرضي"},
              {"properties", Json::array({property("allergies", "Allergies", "الحساسية", "history", true, "universal"),
                                          property("chronic_diseases", "Chronic diseases", "الأمراض المزمنة", "history",
                                                   true, "specialty"),
                                          property("smoking", "Smoking", "التدخين", "history", false, "optional")})}}});
    // The rows cover the cases setRoles() tells apart: forced cells, a cell whose default is off,
    // a role without a cell, and a role outside kRoles.
    const Json stageRows = Json::array(
        {row("stage", "check_in", "Check-in", "الاستقبال",
             Json::array({cell("doctor", true, true), cell("medical_assistant", true), cell("secretary", true)})),
         row("stage", "examination", "Examination", "الفحص",
             Json::array({cell("doctor", true, true), cell("medical_assistant", true), cell("secretary", false),
                          cell("owner", true)}),
             "Vital signs and the physical examination."),
         row("stage", "past_medical_history", "Past medical history", "التاريخ المرضي",
             Json::array({cell("doctor", true, true), cell("medical_assistant", true)}))});
    const Json collectionRows = Json::array(
        {row("collection", "vitals", "Vital signs", "العلامات الحيوية",
             Json::array({cell("doctor", true, true), cell("medical_assistant", true, true), cell("secretary", true)})),
         row("collection", "history", "Medical history", "التاريخ الطبي",
             Json::array({cell("doctor", true, true), cell("medical_assistant", true), cell("secretary", false)}))});
    // True holds here because property() starts each entry at its default; setDocument() works it
    // out again anyway.
    return Json{{"collected_properties", Json{{"inherits_defaults", true}, {"stages", stages}}},
                {"stages", stageRows},
                {"collections", collectionRows}};
}

} // namespace

// Each clinic gets its own document, so a change in one does not show in another.
void addDemoClinicalSettings(FakeClinicalSettings& settings)
{
    for (const qint64 clinic : kDemoClinicIds)
        settings.setDocument(clinic, demoDocument());
}

} // namespace orv::fake
