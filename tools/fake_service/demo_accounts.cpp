#include "demo_accounts.h"

#include "fake_clinical.h"
#include "fake_clinical_lists.h"

#include <QDateTime>

namespace orv::fake {

namespace {

Json doctor(qint64 id, const char* nameEn, const char* nameAr, const char* degreeEn, const char* degreeAr)
{
    return Json{{"id", id},           {"full_name", nameEn},  {"full_name_ar", nameAr},
                {"full_name_en", nameEn}, {"degree_ar", degreeAr}, {"degree_en", degreeEn}};
}

const Json kAllPermissions = Json::array({"patient.read_profile", "visit.write_notes", "visit.read_notes",
                                          "visit.rename", "visit.close", "prescription.read",
                                          "prescription.write", "prescription.sign", "lab.referral_send",
                                          "lab.referral_read", "referral.send", "referral.read",
                                          "report.read", "report.sign", "clinic.manage_members",
                                          "clinic.manage_roles", "clinic.manage_settings"});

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

} // namespace

QList<qint64> demoPatientIds(qint64 clinicId)
{
    return {clinicId * 100 + 1, clinicId * 100 + 2, clinicId * 100 + 3};
}

void addDemoClinicalData(FakeClinical& clinical)
{
    const QString openedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    for (const qint64 clinic : kDemoClinicIds) {
        clinical.setBlueprint(clinic, demoBlueprint(), QStringLiteral("\"demo-1\""));
        const auto patients = demoPatientIds(clinic);
        for (int i = 0; i < patients.size(); ++i) {
            clinical.addPatient(clinic, patients[i]);
            if (i < 2)
                clinical.openVisit(clinic, patients[i], patients[i] * 10, openedAt);
        }
    }
}

void addDemoClinicalLists(FakeClinicalLists& lists)
{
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
    for (const qint64 clinic : kDemoClinicIds)
        lists.setComplaints(clinic, complaints);
}

void addDemoAccounts(FakeSession& session)
{
    const Json layla = doctor(501, "Dr. Layla Hassan", "د. ليلى حسن", "MBChB, FIBMS", "بكالوريوس طب وجراحة، البورد العراقي");
    const Json omar = doctor(502, "Dr. Omar Khalil", "د. عمر خليل", "MBChB, MRCP", "بكالوريوس طب وجراحة، عضوية الكلية الملكية");
    const Json noor = doctor(503, "Dr. Noor Saleh", "د. نور صالح", "MBChB", "بكالوريوس طب وجراحة");

    session.addUser(QString::fromLatin1(kDemoOneClinicPhone),
                    account(101, kDemoOneClinicPhone, "Dr. Layla Hassan", true,
                            Json::array({clinic(11, "Hassan Family Clinic", "Family medicine",
                                                "Baghdad, Al-Mansour, Street 14", "IQ-BGD-2231", "doctor",
                                                Json::array({layla}), kAllPermissions, "طبيب", "Doctor")})));

    session.addUser(QString::fromLatin1(kDemoThreeClinicsPhone),
                    account(102, kDemoThreeClinicsPhone, "Dr. Omar Khalil", true,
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

    session.addUser(QString::fromLatin1(kDemoInactivePhone),
                    account(103, kDemoInactivePhone, "Sara Ahmed", false, Json::array()), false);
}

} // namespace orv::fake
