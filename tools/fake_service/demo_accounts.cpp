#include "demo_accounts.h"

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

} // namespace

void addDemoAccounts(FakeSession& session)
{
    const Json layla = doctor(501, "Dr. Layla Hassan", "د. ليلى حسن", "MBChB, FIBMS", "بكالوريوس طب وجراحة، البورد العراقي");
    const Json omar = doctor(502, "Dr. Omar Khalil", "د. عمر خليل", "MBChB, MRCP", "بكالوريوس طب وجراحة، عضوية الكلية الملكية");
    const Json noor = doctor(503, "Dr. Noor Saleh", "د. نور صالح", "MBChB", "بكالوريوس طب وجراحة");

    session.addUser(QString::fromLatin1(kDemoOneClinicPhone),
                    account(101, kDemoOneClinicPhone, "Dr. Layla Hassan", true,
                            Json::array({clinic(11, "Hassan Family Clinic", "family_medicine",
                                                "Baghdad, Al-Mansour, Street 14", "IQ-BGD-2231", "doctor",
                                                Json::array({layla}), kAllPermissions, "طبيب", "Doctor")})));

    session.addUser(QString::fromLatin1(kDemoThreeClinicsPhone),
                    account(102, kDemoThreeClinicsPhone, "Dr. Omar Khalil", true,
                            Json::array({clinic(21, "Khalil Heart Centre", "cardiology", "Baghdad, Karrada, Street 62",
                                                "IQ-BGD-4410", "doctor", Json::array({omar}), kAllPermissions, "طبيب",
                                                "Doctor"),
                                         clinic(22, "Al-Zahraa Medical Complex", "internal_medicine",
                                                "Basra, Al-Jazair Street", nullptr, "doctor",
                                                Json::array({omar, noor}),
                                                Json::array({"patient.read_profile", "visit.write_notes",
                                                             "prescription.write", "prescription.sign"}),
                                                "طبيب", "Doctor"),
                                         clinic(23, "Erbil Polyclinic", "general", "Erbil, 100m Street",
                                                "IQ-EBL-0912", "medical_assistant", Json::array({noor}),
                                                Json::array({"patient.read_profile"}), "مساعد طبي", nullptr)})));

    session.addUser(QString::fromLatin1(kDemoInactivePhone),
                    account(103, kDemoInactivePhone, "Sara Ahmed", false, Json::array()), false);
}

} // namespace orv::fake
