/*
 * Fills the stores of a fake service with linked demo data: accounts with clinics and permissions,
 * visit blueprints, pick lists, and patients with visits, referrals and documents. The addDemo
 * functions agree through ids instead of shared state: the clinics in kDemoClinicIds, the patients
 * from demoPatientIds() and visit ids derived from patient ids. A change to one of these formulas
 * has to be made wherever the id is built again. Dates are counted from the current time, while
 * names, ids and the choice of cases are fixed.
 */
#include "demo_accounts.h"

#include "fake_clinical.h"
#include "fake_clinical_lists.h"
#include "fake_patients.h"
#include "sample_files.h"

#include <QDateTime>

namespace orv::fake {

namespace {

Json doctor(qint64 id, const char* nameEn, const char* nameAr, const char* degreeEn, const char* degreeAr)
{
    return Json{{"id", id},           {"full_name", nameEn},  {"full_name_ar", nameAr},
                {"full_name_en", nameEn}, {"degree_ar", degreeAr}, {"degree_en", degreeEn}};
}

// The accounts with full rights share this list, while the others spell out a shorter one in their
// clinic entry. A permission added here reaches all of the former.
const Json kAllPermissions = Json::array({"patient.read_profile", "visit.write_notes", "visit.read_notes",
                                          "visit.rename", "visit.close", "prescription.read",
                                          "prescription.write", "prescription.sign", "lab.referral_send",
                                          "lab.referral_read", "referral.send", "referral.read",
                                          "report.read", "report.sign", "clinic.manage_members",
                                          "clinic.manage_roles", "clinic.manage_settings"});

// registration and roleEn are Json so that a caller can pass nullptr and get a JSON null, as
// clinic 22 does for its registration number and clinic 23 for its English role name. The char
// pointers become strings and must not be null.
Json clinic(qint64 id, const char* name, const char* specialty, const char* address, Json registration,
            const char* role, Json doctors, Json permissions, const char* roleAr, Json roleEn)
{
    return Json{{"id", id},
                {"name", name},
                {"specialty", specialty},
                {"address_official", address},
                {"registration_number", std::move(registration)},
                {"role", role},
                {"default_visit_fee", 25000},
                {"doctors", std::move(doctors)},
                {"stage_write", Json::array({"check_in", "consultation"})},
                {"collection_read", Json::array({"vitals", "history"})},
                {"permissions", std::move(permissions)},
                {"role_name_ar", roleAr},
                {"role_name_en", std::move(roleEn)}};
}

// The one-clinic doctor records every stage of the demo blueprint.
Json writingEveryStage(Json clinic)
{
    // The parameter is a copy, and its list is replaced, not extended. The four keys repeat the
    // stage keys of demoBlueprint(), so a stage added there needs its key here too.
    clinic["stage_write"] = Json::array({"check_in", "presenting_complaint", "examination", "past_medical_history"});
    return clinic;
}

Json account(qint64 id, const char* phone, const char* name, bool physician, Json clinics)
{
    return Json{{"id", id},          {"phone", phone},          {"full_name", name},
                {"language", "en"},  {"is_superuser", false},   {"is_physician", physician},
                {"clinics", std::move(clinics)}};
}

Json component(const char* id, const char* property, const char* collection)
{
    return Json{{"component_id", id}, {"version", 1}, {"property_key", property}, {"collection", collection},
                {"group_id", nullptr}};
}

Json stage(const char* key, const char* labelEn, const char* labelAr, Json components)
{
    return Json{{"stage", key}, {"label_en", labelEn}, {"label_ar", labelAr}, {"components", std::move(components)}};
}

// Two check-in components share the property date_of_birth, so component_id, not property_key,
// tells components apart. The keys allergies and chronic_diseases are the ones that
// addDemoClinicalData() records values under.
Json demoBlueprint()
{
    return Json::array(
        {stage("check_in", "Check-in", "الاستقبال",
               Json::array({component("dob_documented_v1", "date_of_birth", "history"),
                            component("dob_estimated_v1", "date_of_birth", "history")})),
         stage("presenting_complaint", "Presenting complaint", "الشكوى الحالية",
               Json::array({component("presenting_complaint_v1", "presenting_complaint", "history")})),
         stage("examination", "Examination", "الفحص",
               Json::array({component("weight_v1", "weight", "vitals"), component("height_v1", "height", "vitals"),
                            component("systolic_bp_v1", "systolic_bp", "vitals"),
                            component("diastolic_bp_v1", "diastolic_bp", "vitals"),
                            component("heart_rate_v1", "heart_rate", "vitals"),
                            component("temperature_v1", "temperature", "vitals")})),
         stage("past_medical_history", "Past medical history", "التاريخ المرضي",
               Json::array({component("allergies_v1", "allergies", "history"),
                            component("chronic_diseases_v1", "chronic_diseases", "history")}))});
}

// A list value of the past medical history, as recorded a month ago.
Json historyList(const char* property, std::initializer_list<const char*> items)
{
    // Starts as an array so that an empty item list still gives an empty array and not null.
    Json values = Json::array();
    for (const char* item : items)
        values.push_back(item);
    const QString at = QDateTime::currentDateTimeUtc().addDays(-30).toString(Qt::ISODateWithMs);
    return Json{{"property_key", property}, {"value", Json{{"items", values}}}, {"quality_tier", "measured"},
                {"updated_at", toStd(at)}, {"readable", true}};
}

} // namespace

// Clinic 11 gets 1101, 1102 and 1103. The clinical data and the patient records both take their
// ids from here. addDemoPatients() numbers further patients from 4 up, so a fourth id here would
// clash with them.
QList<qint64> demoPatientIds(qint64 clinicId)
{
    return {clinicId * 100 + 1, clinicId * 100 + 2, clinicId * 100 + 3};
}

// Gives each demo clinic the blueprint and three patients, of whom the third has no open visit.
// Outside the first clinic the patients' properties stay an empty array.
void addDemoClinicalData(FakeClinical& clinical)
{
    const QString openedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    for (const qint64 clinic : kDemoClinicIds) {
        clinical.setBlueprint(clinic, demoBlueprint(), QStringLiteral("\"demo-1\""));
        const auto patients = demoPatientIds(clinic);
        for (int i = 0; i < patients.size(); ++i) {
            // The one-clinic doctor's first two patients carry allergies, the
            // first also chronic diseases: the visit page shows them as flags.
            Json properties = Json::array();
            if (clinic == kDemoClinicIds[0] && i < 2)
                properties.push_back(i == 0 ? historyList("allergies", {"Penicillin", "Latex"})
                                            : historyList("allergies", {"Aspirin"}));
            if (clinic == kDemoClinicIds[0] && i == 0)
                properties.push_back(historyList("chronic_diseases", {"Hypertension", "Diabetes mellitus type 2"}));
            clinical.addPatient(clinic, patients[i], true, std::move(properties));
            // The visit id is the patient id times ten, so patient 1101 has visit 11010.
            // addDemoPatients() repeats both this formula and the i < 2 condition for its open
            // visits; change them together, or the two stores hold different visits.
            if (i < 2)
                clinical.openVisit(clinic, patients[i], patients[i] * 10, openedAt);
        }
    }
}

void addDemoClinicalLists(FakeClinicalLists& lists)
{
    // Numbers the codes from 1 in list order, giving ALG-1, ALG-2 and so on for the allergens, so
    // an entry put in the middle shifts every code after it.
    const auto items = [](std::initializer_list<std::pair<const char*, bool>> entries, const char* prefix) {
        Json out = Json::array();
        int n = 0;
        for (const auto& [name, choice] : entries)
            out.push_back(Json{{"name", name}, {"code", std::string(prefix) + std::to_string(++n)}, {"is_choice", choice}});
        return out;
    };
    lists.setAllergens(items({{"Penicillin", true}, {"Amoxicillin", false}, {"Sulfonamides", true}, {"Aspirin", true},
                              {"Ibuprofen", false}, {"Latex", true}, {"Peanuts", true}, {"Shellfish", false},
                              {"Eggs", false}, {"Cow's milk", false}, {"Pollen", true}, {"Dust mites", false}},
                             "ALG-"));
    lists.setChronicDiseases(items({{"Diabetes mellitus type 2", true}, {"Hypertension", true}, {"Asthma", true},
                                    {"Chronic kidney disease", false}, {"Hypothyroidism", true},
                                    {"Coronary artery disease", false}, {"COPD", false}, {"Epilepsy", false},
                                    {"Rheumatoid arthritis", false}},
                                   "CHR-"));
    Json complaints = Json::array();
    for (const auto& [en, ar] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Fever", "حمى"}, {"Cough", "سعال"}, {"Headache", "صداع"}, {"Abdominal pain", "ألم في البطن"},
             {"Sore throat", "التهاب الحلق"}, {"Shortness of breath", "ضيق التنفس"}, {"Back pain", "ألم الظهر"},
             {"Follow-up visit", ""}})
        complaints.push_back(Json{{"name_en", en}, {"name_ar", ar}});
    // Complaints are set per clinic, the two lists above once for all. Each pass needs the array
    // again, so it must not be moved into the call.
    for (const qint64 clinic : kDemoClinicIds)
        lists.setComplaints(clinic, complaints);
}

void addDemoAccounts(FakeSession& session)
{
    // The demo doctors who sign in are their clinics' doctors under their own
    // account ids, so what they print carries their identity.
    const Json layla = doctor(kDemoOneClinicUserId, "Dr. Layla Hassan", "د. ليلى حسن", "MBChB, FIBMS", "بكالوريوس طب وجراحة، البورد العراقي");
    const Json omar = doctor(kDemoThreeClinicsUserId, "Dr. Omar Khalil", "د. عمر خليل", "MBChB, MRCP", "بكالوريوس طب وجراحة، عضوية الكلية الملكية");
    // Listed as a doctor of clinics 22 and 23, with no account added under this name.
    const Json noor = doctor(503, "Dr. Noor Saleh", "د. نور صالح", "MBChB", "بكالوريوس طب وجراحة");

    session.addUser(QString::fromLatin1(kDemoOneClinicPhone),
                    account(kDemoOneClinicUserId, kDemoOneClinicPhone, "Dr. Layla Hassan", true,
                            Json::array({writingEveryStage(clinic(11, "Hassan Family Clinic", "Family medicine",
                                                                  "Baghdad, Al-Mansour, Street 14", "IQ-BGD-2231",
                                                                  "doctor", Json::array({layla}), kAllPermissions,
                                                                  "طبيب", "Doctor"))})));

    // One physician with different rights in each clinic: 21 grants everything, 22 grants four
    // permissions and has no registration number, and 23 gives the medical_assistant role with
    // patient.read_profile alone and no English role name.
    session.addUser(QString::fromLatin1(kDemoThreeClinicsPhone),
                    account(kDemoThreeClinicsUserId, kDemoThreeClinicsPhone, "Dr. Omar Khalil", true,
                            Json::array({clinic(21, "Khalil Heart Centre", "Cardiology", "Baghdad, Karrada, Street 62",
                                                "IQ-BGD-4410", "doctor", Json::array({omar}), kAllPermissions, "طبيب",
                                                "Doctor"),
                                         clinic(22, "Al-Zahraa Medical Complex", "Internal medicine",
                                                "Basra, Al-Jazair Street", nullptr, "doctor",
                                                Json::array({omar, noor}),
                                                Json::array({"patient.read_profile", "visit.write_notes",
                                                             "prescription.write", "prescription.sign"}),
                                                "طبيب", "Doctor"),
                                         clinic(23, "Erbil Polyclinic", "General practice", "Erbil, 100m Street",
                                                "IQ-EBL-0912", "medical_assistant", Json::array({noor}),
                                                Json::array({"patient.read_profile"}), "مساعد طبي", nullptr)})));

    // Runs the clinic's staff, roles and clinical data without being a doctor.
    session.addUser(QString::fromLatin1(kDemoManagerPhone),
                    account(kDemoManagerUserId, kDemoManagerPhone, "Rana Saeed", false,
                            Json::array({clinic(22, "Al-Zahraa Medical Complex", "Internal medicine",
                                                "Basra, Al-Jazair Street", nullptr, "clinic_manager",
                                                Json::array({omar, noor}),
                                                Json::array({"patient.read_profile", "clinic.manage_members",
                                                             "clinic.manage_roles", "clinic.manage_settings"}),
                                                "مدير العيادة", "Clinic manager")})));

    // In the cardiology centre, whose staff no other demo depends on.
    const Json omar21 = Json::array({omar});
    // All six permissions are for reading; none writes, signs, sends or closes anything.
    session.addUser(QString::fromLatin1(kDemoFrontDeskPhone),
                    account(kDemoFrontDeskUserId, kDemoFrontDeskPhone, "Huda Kareem", false,
                            Json::array({clinic(21, "Khalil Heart Centre", "Cardiology", "Baghdad, Karrada, Street 62",
                                                "IQ-BGD-4410", "receptionist", omar21,
                                                Json::array({"patient.read_profile", "visit.read_notes",
                                                             "prescription.read", "lab.referral_read",
                                                             "referral.read", "report.read"}),
                                                "موظف استقبال", "Front desk")})));
    // Has the doctor role and every permission, yet is_physician is false and the account is
    // missing from the clinic's doctors. It tells apart what permissions grant and what needs a
    // physician.
    session.addUser(QString::fromLatin1(kDemoUnlicensedPhone),
                    account(kDemoUnlicensedUserId, kDemoUnlicensedPhone, "Zaid Nasser", false,
                            Json::array({clinic(21, "Khalil Heart Centre", "Cardiology", "Baghdad, Karrada, Street 62",
                                                "IQ-BGD-4410", "doctor", omar21,
                                                kAllPermissions, "طبيب", "Doctor")})));
    // Holds visit.close alone, not even patient.read_profile. addDemoPatients() also has the
    // patient store refuse files to this user id.
    session.addUser(QString::fromLatin1(kDemoReceptionPhone),
                    // In clinic 21: the staff tests and the end-to-end staff steps count
                    // clinic 11's roster.
                    account(kDemoReceptionUserId, kDemoReceptionPhone, "Sama Adel", false,
                            Json::array({clinic(21, "Khalil Heart Centre", "Cardiology", "Baghdad, Karrada, Street 62",
                                                "IQ-BGD-4410", "receptionist", omar21, Json::array({"visit.close"}),
                                                "موظف استقبال", "Front desk")})));

    // The final false is passed for this account alone; the other calls leave that argument to its
    // default. Having no clinics is an empty array, not null.
    session.addUser(QString::fromLatin1(kDemoInactivePhone),
                    account(103, kDemoInactivePhone, "Sara Ahmed", false, Json::array()), false);
}

} // namespace orv::fake

namespace orv::fake {

namespace {

struct DemoPerson {
    const char* name;
    const char* gender;
};

// Arabic and Latin names, as front desks type them.
const DemoPerson kDemoPeople[] = {
    {"أحمد كريم العبيدي", "male"},   {"Zainab Ali Hussein", "female"}, {"مصطفى جاسم", "male"},
    {"Noor Al-Huda Salman", "female"}, {"فاطمة حسن علي", "female"},     {"Ali Abbas Mahdi", "male"},
    {"حسين عبد الرضا", "male"},      {"Maryam Qasim", "female"},       {"سارة محمود", "female"},
    {"Omar Farouk", "male"},         {"زهراء عادل", "female"},         {"Yousif Haider", "male"},
    {"رقية صباح", "female"},         {"Hassan Jabbar", "male"},        {"علي رضا الموسوي", "male"},
    {"Rana Khalid", "female"},       {"محمد باقر", "male"},            {"Huda Saleem", "female"},
    {"آية ستار", "female"},          {"Karrar Adnan", "male"},         {"عباس فاضل", "male"},
    {"Shahad Nabil", "female"},      {"منتظر حميد", "male"},           {"Dina Sabah", "female"},
    {"هبة الله ماجد", "female"},     {"Mohammed Salih", "male"},       {"سجاد كاظم", "male"},
    {"Ruqaya Hameed", "female"},     {"إسراء فلاح", "female"},         {"Haider Ali", "male"},
    {"نور الهدى جبار", "female"},    {"Ammar Yasser", "male"},         {"ضحى ناصر", "female"},
    {"Tabarak Riyadh", "female"},    {"عمر صلاح الدين", "male"},       {"Layan Mustafa", "female"},
    {"جعفر محسن", "male"},           {"Sajjad Hussein", "male"},       {"مريم عبد الله", "female"},
    {"Ban Waleed", "female"},        {"كرار حيدر", "male"},            {"Ahmed Naji", "male"},
    {"بنين علاء", "female"},         {"Ridha Kadhim", "male"},         {"تبارك سعد", "female"},
};

// Timestamps of the patient data go through here and come out in UTC with milliseconds, such as
// 2026-01-01T09:00:00.000Z. A date of birth has no time and is formatted apart.
QString demoAccountsStamp(const QDateTime& t) { return t.toUTC().toString(Qt::ISODateWithMs); }

// index decides what a closed visit holds: a note if it is even, a file if it divides by three. So
// 6 gives both, 4 a note, 3 a file and 5 neither. An open visit, with closed unset, gets neither
// whatever its index.
Json demoVisit(qint64 clinic, qint64 patient, qint64 id, const QDateTime& opened, std::optional<QDateTime> closed,
               const char* title, int index)
{
    Json notes = Json::array();
    Json files = Json::array();
    if (closed && index % 2 == 0)
        notes.push_back(Json{{"id", id * 10 + 1},
                             {"visit", id},
                             {"author", 101},
                             {"body", "Follow up in two weeks; continue the current treatment."},
                             {"created_at", toStd(demoAccountsStamp(opened))},
                             {"last_updated", toStd(demoAccountsStamp(opened.addSecs(1200)))}});
    if (closed && index % 3 == 0)
        files.push_back(Json{{"id", id * 10 + 2},
                             {"visit", id},
                             {"uploaded_by", 101},
                             {"file_name", "blood-test.pdf"},
                             {"mime_type", "application/pdf"},
                             {"file_size", 48213},
                             {"label", nullptr},
                             {"description", nullptr},
                             {"created_at", toStd(demoAccountsStamp(opened.addSecs(600)))}});
    // A null title or an unset closing time becomes a JSON null. The check on title has to stay,
    // because Json(title) would try to build a string from a null pointer.
    return Json{{"id", id},
                {"patient", patient},
                {"clinic", clinic},
                {"created_by", 101},
                {"title", title ? Json(title) : Json()},
                {"title_overridden_at", nullptr},
                {"created_at", toStd(demoAccountsStamp(opened))},
                {"closed_at", closed ? Json(toStd(demoAccountsStamp(*closed))) : Json()},
                {"notes", notes},
                {"attachments", files}};
}

// The dates follow from at: a reply comes two days later and the referral expires after thirty.
// replied only adds the note and leaves state as passed, so the caller has to keep the two in
// step.
Json demoReferral(qint64 id, qint64 patient, const char* patientName, const char* state, const QDateTime& at,
                  qint64 sharedVisit, bool replied)
{
    Json notes = Json::array();
    if (replied)
        notes.push_back(Json{{"id", id * 10},
                             {"content", "Seen today. Echo normal; no further action needed."},
                             {"author_phone", "+9647801112233"},
                             {"author_display", "Dr. Samir Younis"},
                             {"created_at", toStd(demoAccountsStamp(at.addDays(2)))}});
    return Json{{"id", id},
                {"contact_id", 7001},
                {"contact_name", "Dr. Samir Younis"},
                {"patient_id", patient},
                {"patient_name", patientName},
                {"urgency", "normal"},
                {"letter", "Kindly assess for palpitations."},
                {"state", state},
                {"token", "demo-referral-" + std::to_string(id)},
                {"expires_at", toStd(demoAccountsStamp(at.addDays(30)))},
                {"created_at", toStd(demoAccountsStamp(at))},
                {"shared_visits", Json::array({sharedVisit})},
                {"snapshot_erased_at", nullptr},
                {"shared_attachments", Json::array()},
                {"notes", notes},
                {"attachments", Json::array()}};
}

// Patient 1101 gets documents 11011, 11012 and 11013, all with the same date and without a
// storage_key. addDemoPatientFiles() goes on with the endings 4 and 5, so a fourth document here
// would clash with it.
Json demoDocuments(qint64 patient, const QDateTime& at)
{
    const auto doc = [&](qint64 id, const char* source, const char* name, const char* type) {
        return Json{{"id", id},
                    {"source", source},
                    {"uuid", "demo-doc-" + std::to_string(id)},
                    {"visit_id", nullptr},
                    {"file_name", name},
                    {"created_at", toStd(demoAccountsStamp(at))},
                    {"mime_type", type},
                    {"file_size", 120400},
                    {"uploaded_by_user_id", 101},
                    {"uploaded_by_display", "Dr. Layla Hassan"},
                    {"label", nullptr},
                    {"description", nullptr}};
    };
    return Json::array({doc(patient * 10 + 1, "patient", "referral-letter.jpg", "image/jpeg"),
                        doc(patient * 10 + 2, "visit", "x-ray.png", "image/png"),
                        doc(patient * 10 + 3, "lab", "lab-results.pdf", "application/pdf")});
}


// The first patient of the one-clinic doctor's clinic has files that open:
// the older visit's PDF, a photo in the follow-up, and documents of today,
// of two months ago and of before every visit.
void addDemoPatientFiles(FakePatients& patients, const QDateTime& now)
{
    const qint64 clinic = kDemoClinicIds[0];
    const qint64 id = demoPatientIds(clinic)[0];
    // The record is changed in place through this pointer, so the patient must have been added
    // before. If it isn't there, nothing is stored.
    Json* p = patients.patientRecord(clinic, id);
    if (!p)
        return;
    const auto store = [&](const std::string& key, const QByteArray& bytes, const char* type) {
        patients.storeFile(QString::fromStdString(key), bytes, QString::fromLatin1(type));
        return key;
    };
    for (Json& v : (*p)["visits"]) {
        for (Json& f : v["attachments"])
            f["storage_key"] = store("demo/visit-file-" + std::to_string(f["id"].get<qint64>()), samplePdf(QStringLiteral("Blood test")),
                                     "application/pdf");
        // Runs after the loop over the attachments, which would otherwise overwrite the photo's
        // storage_key with that of a PDF. The photo's id comes from the patient, and stays unique
        // because this patient has a single Follow-up visit.
        if (v.value("title", Json()) == "Follow-up")
            v["attachments"].push_back(Json{{"id", id * 100 + 55},
                                            {"visit", v["id"]},
                                            {"uploaded_by", 101},
                                            {"file_name", "wound-photo.png"},
                                            {"mime_type", "image/png"},
                                            {"file_size", samplePng().size()},
                                            {"label", nullptr},
                                            {"description", nullptr},
                                            {"created_at", v["created_at"]},
                                            {"storage_key", store("demo/wound-photo", samplePng(), "image/png")}});
    }
    // A reference into the stored record, so nothing has to be written back. The loop ends before
    // the push_back calls below, which may move the elements that d refers to.
    Json& docs = (*p)["documents"];
    for (Json& d : docs) {
        const std::string type = d.value("mime_type", std::string());
        d["storage_key"] = store("demo/doc-" + std::to_string(d["id"].get<qint64>()),
                                 type.starts_with("image/") ? sampleJpeg() : samplePdf(QStringLiteral("Document")),
                                 type.starts_with("image/") ? "image/jpeg" : "application/pdf");
    }
    // Unlike demoDocuments(), this records the true size of the bytes and stores them at once. The
    // key has the same prefix as in the loop above, so a repeated docId would put two documents on
    // one key.
    const auto document = [&](qint64 docId, const char* name, const char* type, const QDateTime& at, const QByteArray& bytes) {
        return Json{{"id", docId},
                    {"source", "patient"},
                    {"uuid", "demo-doc-" + std::to_string(docId)},
                    {"visit_id", nullptr},
                    {"file_name", name},
                    {"created_at", toStd(demoAccountsStamp(at))},
                    {"mime_type", type},
                    {"file_size", bytes.size()},
                    {"uploaded_by_user_id", 101},
                    {"uploaded_by_display", "Dr. Layla Hassan"},
                    {"label", nullptr},
                    {"description", nullptr},
                    {"storage_key", store("demo/doc-" + std::to_string(docId), bytes, type)}};
    };
    // 200 days ago lies before this patient's oldest visit, which is 120 days old. Both documents
    // are appended, so the array isn't in date order.
    docs.push_back(document(id * 10 + 4, "insurance-card.jpg", "image/jpeg", now.addDays(-200), sampleJpeg()));
    docs.push_back(document(id * 10 + 5, "discharge-letter.pdf", "application/pdf", now.addDays(-60),
                            samplePdf(QStringLiteral("Discharge letter"))));
}

} // namespace

// Adds the patients clinic by clinic, then the files of the first one. The position i within the
// clinic decides the visits, age and documents, so each run gives the same mix of cases.
void addDemoPatients(FakePatients& patients)
{
    patients.refuseFilesTo(kDemoReceptionUserId);
    // One clock reading serves all patients; with several, a run over midnight could put dates and
    // ages out of step.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Counts on across clinics. The first clinic uses up all 45 names, so the second starts again
    // at entry 0 and the third at entry 3.
    int n = 0;
    for (const qint64 clinic : kDemoClinicIds) {
        const auto clinicalIds = demoPatientIds(clinic);
        QList<qint64> ids = clinicalIds;
        if (clinic == kDemoClinicIds[0]) {
            // Goes on from 4 until the first clinic has one patient for each name: 1104 to 1145 in
            // clinic 11. The other clinics keep their three.
            for (qint64 extra = 4; ids.size() < qsizetype(std::size(kDemoPeople)); ++extra)
                ids << clinic * 100 + extra;
        }
        for (int i = 0; i < ids.size(); ++i, ++n) {
            const qint64 id = ids[i];
            const DemoPerson& person = kDemoPeople[n % std::size(kDemoPeople)];
            // The clinical patients were last seen one, two and three hours ago. Of the others, i
            // = 5, 14, 23 and so on have no last visit, and i = 4 gives 4 * 53 = 212, so 213 days
            // and 3908 seconds ago. The modulus keeps the days between 1 and 730.
            const bool clinical = i < clinicalIds.size();
            // Last visits spread over two years, the clinical ones today.
            const std::optional<QDateTime> lastVisit = clinical ? std::optional(now.addSecs(-3600 * (i + 1)))
                : i % 9 == 5 ? std::nullopt
                             : std::optional(now.addDays(-((i * 53) % 730) - 1).addSecs(-i * 977));
            Json visits = Json::array();
            if (lastVisit) {
                // One to three visits, 41 days apart, from the oldest to the newest. For i = 2
                // they lie 82, 41 and 0 days before the last visit, with ids ending in 3, 2 and 1.
                // Their indexes i + k are 5, 4 and 3, which give nothing, a note and a file.
                const int count = 1 + i % 3;
                for (int k = count; k >= 1; --k) {
                    const QDateTime opened = lastVisit->addDays(-(k - 1) * 41);
                    visits.push_back(demoVisit(clinic, id, id * 10 + k, opened, opened.addSecs(1500 + k * 60),
                                               k == 1 ? "Follow-up" : nullptr, i + k));
                }
            }
            // The open visits of the clinical demo data come first.
            if (clinical && i < 2)
                visits.insert(visits.begin(), demoVisit(clinic, id, id * 10, now, std::nullopt, nullptr, 0));
            // The first patient of the one-clinic doctor's clinic also has an
            // older visit with a file, which the service will not delete.
            if (clinic == kDemoClinicIds[0] && clinical && i == 0) {
                // Index 3 brings a file and no note, and the ending 9 stays clear of the 0 to 3
                // used above. The visit is appended although it is the oldest, so that visits[0]
                // stays the open visit and visits[1] the follow-up.
                const QDateTime opened = now.addDays(-120);
                Json older = demoVisit(clinic, id, id * 10 + 9, opened, opened.addSecs(1800), "Blood test review", 3);
                visits.push_back(older);
            }
            // The second open visit of the one-clinic doctor's clinic carries
            // another doctor's note, so its card shows read only.
            if (clinic == kDemoClinicIds[0] && clinical && i == 1)
                visits[0]["notes"].push_back(Json{{"id", id * 100 + 1},
                                                  {"visit", id * 10},
                                                  {"author", kDemoThreeClinicsUserId},
                                                  {"body", "Seen at triage: BP 150/95, headache for three days. "
                                                           "Please review before prescribing."},
                                                  {"created_at", toStd(demoAccountsStamp(now.addSecs(-900)))},
                                                  {"last_updated", toStd(demoAccountsStamp(now.addSecs(-600)))}});
            // The first patient of each clinic gets an answered and an unanswered referral. Both
            // share visits[1], the closed follow-up, because the open visit was put at the front.
            Json referrals = Json::array();
            if (clinical && i == 0 && visits.size() > 1) {
                referrals.push_back(demoReferral(id * 10 + 7, id, person.name, "in_progress", now.addDays(-9),
                                                 visits[1]["id"].get<qint64>(), true));
                referrals.push_back(demoReferral(id * 10 + 8, id, person.name, "sent", now.addDays(-1),
                                                 visits[1]["id"].get<qint64>(), false));
            }
            // The grid of previous visits gets every kind of value from the
            // first clinical patient of the first clinic.
            Json visitsTable;
            // The table stays null for all other patients, and that null later keeps the key out
            // of their records.
            if (clinic == kDemoClinicIds[0] && clinical && i == 0) {
                visitsTable = Json::array();
                for (std::size_t k = 0; k < visits.size(); ++k) {
                    const Json& v = visits[k];
                    // Values change with k to give decimals, whole numbers, text, booleans, a
                    // list, a nested object and gaps. For k = 0, 1 and 2 the pulse is 70, null and
                    // 78. The last two numbers are a very large and a very small one.
                    Json row{{"visit_id", v["id"]}, {"date", v["created_at"]}, {"title", v["title"]},
                             {"weight_kg", k % 2 ? Json(71.5) : Json(72.0)},
                             {"pulse", k == 1 ? Json() : Json(70 + int(k) * 4)},
                             {"glucose_mmol", 5.4 + 0.35 * double(k)},
                             {"bp", k % 2 ? "130/85" : "120/80"},
                             {"fasting", k % 2 == 0},
                             {"medicines", Json::array({"Amlodipine 5 mg", "Metformin 500 mg"})},
                             {"labs", Json{{"hba1c", 6.1 + 0.2 * double(k)}, {"ldl", nullptr}}},
                             {"lifetime_steps", 1.5e15 + double(k)},
                             {"trace", 1.5e-7}};
                    if (k == 0)
                        row["note"] = "Reviewed with the patient; all values are plain text <b>here</b>.";
                    visitsTable.push_back(std::move(row));
                }
            }
            // % binds before +, so the last part runs from 20000000 to 29999998 and has eight
            // digits in any case. Patient 1101 gives 1101 * 7919 = 8718819 and so 28718819, the
            // same on every run.
            const QString phone = QStringLiteral("+96477%1").arg(qint64(20000000 + id * 7919 % 9999999), 8, 10, QLatin1Char('0'));
            // Positions 3, 8, 13 and so on have no age. The others are 18 to 79: i = 4 gives 68 %
            // 62 = 6, so 24 years.
            const bool hasAge = i % 5 != 3;
            const int years = 18 + (i * 17) % 62;
            // A date of birth agrees with the stored age today: the birthday of
            // that many years ago, a year earlier while it is still to come.
            QDate born(now.date().year() - years, 1 + i % 12, 1 + i % 28);
            // For i = 4 the age is 24 and the birthday 5 May. On 1 March 2026, 5 May 2002 is later
            // than 1 March 2002, so the year drops to 2001 and the age is still 24. Days stop at
            // 28, so the date exists in every month.
            if (born > now.date().addYears(-years))
                born = born.addYears(-1);
            // Set only together with an age: i = 4 has both, i = 1 an age alone and i = 8 neither.
            const Json dateOfBirth = hasAge && i % 4 == 0 ? Json(toStd(born.toString(Qt::ISODate))) : Json();
            // Unset values go in as null and are not left out. Documents, dated i days back, go to
            // the clinical patients and to every sixth one; the rest get an empty array.
            patients.addPatient(clinic, Json{{"id", id},
                                             {"full_name", person.name},
                                             {"phone", toStd(phone)},
                                             {"gender", person.gender},
                                             {"age", hasAge ? Json(years) : Json()},
                                             {"date_of_birth", dateOfBirth},
                                             {"last_visit_at", lastVisit ? Json(toStd(demoAccountsStamp(*lastVisit))) : Json()},
                                             {"visits", visits},
                                             {"referrals", referrals},
                                             {"documents", clinical || i % 6 == 0 ? demoDocuments(id, now.addDays(-i)) : Json::array()}});
            if (!visitsTable.is_null())
                patients.patientRecord(clinic, id)->operator[]("visits_table") = std::move(visitsTable);
        }
    }
    // Has to come after the loop, because it edits a record that the loop adds.
    addDemoPatientFiles(patients, now);
}

} // namespace orv::fake
