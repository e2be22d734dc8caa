/*
 * Fills a FakeAdministration with the permission catalogue and role templates, then with the roles
 * and members of the demo clinics. The first pass walks the session's users and turns each clinic
 * in an account into a role and a membership there. The second pass tops up each demo clinic with
 * the standard roles not yet present, one further role and two staff members. Both passes share a
 * map from clinic and role key to role id, so that a key stands for one role per clinic. The
 * session must already hold its accounts.
 */
#include "demo_accounts.h"
#include "fake_admin.h"
#include "fake_session.h"

namespace orv::fake {

namespace {

// Both languages travel in one object. The restricted flag is written even when false; of the demo
// permissions only prescription.sign sets it.
Json permission(const char* key, const char* labelEn, const char* labelAr, const char* descriptionEn,
                const char* descriptionAr, bool restricted = false)
{
    return Json{{"key", key},
                {"label_en", labelEn},
                {"label_ar", labelAr},
                {"description_en", descriptionEn},
                {"description_ar", descriptionAr},
                {"restricted", restricted}};
}

// Takes the permissions by value so that the freshly built array can be moved in. Both
// descriptions are present but empty.
Json domain(const char* key, const char* labelEn, const char* labelAr, Json permissions)
{
    return Json{{"domain", key},      {"label_en", labelEn},   {"label_ar", labelAr},
                {"description_en", ""}, {"description_ar", ""}, {"permissions", std::move(permissions)}};
}

// The keys are the vocabulary of the roles below: each key that standardRoles() grants is listed
// here. Nothing in this code checks the match, so a key renamed here must be renamed there too.
Json demoDomains()
{
    // Json::array is spelled out so that a domain with a single permission, such as patients,
    // still holds a list.
    return Json::array(
        {domain("patients", "Patients", "المرضى",
                Json::array({permission("patient.read_profile", "View patient profiles", "عرض ملفات المرضى",
                                        "Open a patient's file and history.", "فتح ملف المريض وسجله.")})),
         domain("visits", "Visits", "الزيارات",
                Json::array({permission("visit.write_notes", "Write visit notes", "كتابة ملاحظات الزيارة", "", ""),
                             permission("visit.read_notes", "Read visit notes", "قراءة ملاحظات الزيارة", "", ""),
                             permission("visit.rename", "Rename visits", "إعادة تسمية الزيارات", "", ""),
                             permission("visit.close", "Close visits", "إغلاق الزيارات", "", "")})),
         domain("prescriptions", "Prescriptions", "الوصفات",
                Json::array({permission("prescription.read", "View prescriptions", "عرض الوصفات", "", ""),
                             permission("prescription.write", "Write prescriptions", "كتابة الوصفات", "", ""),
                             permission("prescription.sign", "Sign prescriptions", "توقيع الوصفات",
                                        "Only a physician on file can sign.", "التوقيع للطبيب المسجّل فقط.", true)})),
         domain("referrals", "Labs and referrals", "المختبرات والإحالات",
                Json::array({permission("lab.referral_send", "Send lab referrals", "إرسال إحالات المختبر", "", ""),
                             permission("lab.referral_read", "View lab referrals", "عرض إحالات المختبر", "", ""),
                             permission("referral.send", "Send referrals", "إرسال الإحالات", "", ""),
                             permission("referral.read", "View referrals", "عرض الإحالات", "", "")})),
         domain("reports", "Medical reports", "التقارير الطبية",
                Json::array({permission("report.read", "View reports", "عرض التقارير", "", ""),
                             permission("report.sign", "Sign reports", "توقيع التقارير", "", "")})),
         domain("clinic", "Clinic administration", "إدارة العيادة",
                Json::array({permission("clinic.manage_members", "Manage staff", "إدارة الموظفين",
                                        "Add, move and remove staff members.", "إضافة الموظفين ونقلهم وإزالتهم."),
                             permission("clinic.manage_roles", "Manage roles", "إدارة الأدوار",
                                        "Create and edit roles and their permissions.", "إنشاء الأدوار وتعديل صلاحياتها."),
                             permission("clinic.manage_settings", "Manage clinical data", "إدارة البيانات السريرية",
                                        "Choose what the clinic records.", "اختيار ما تسجّله العيادة.")}))});
}

// One definition feeds both the templates and the clinics' own roles.
struct StandardRole {
    // Serves as template_key in the catalogue and as the lookup key in roleFor(), so it must be
    // unique in the list.
    const char* key;
    const char* labelEn;
    const char* labelAr;
    QStringList permissions;
};

// Built on the first call and kept for the whole run, so the returned reference stays valid.
const QList<StandardRole>& standardRoles()
{
    static const QList<StandardRole> roles{
        {"doctor", "Doctor", "طبيب",
         {QStringLiteral("patient.read_profile"), QStringLiteral("visit.write_notes"), QStringLiteral("visit.read_notes"),
          QStringLiteral("visit.close"), QStringLiteral("prescription.read"), QStringLiteral("prescription.write"),
          QStringLiteral("prescription.sign"), QStringLiteral("report.read"), QStringLiteral("report.sign")}},
        {"medical_assistant", "Medical assistant", "مساعد طبي",
         {QStringLiteral("patient.read_profile"), QStringLiteral("visit.read_notes")}},
        {"secretary", "Secretary", "سكرتير", {QStringLiteral("patient.read_profile")}},
    };
    return roles;
}

// Derives the templates from standardRoles(), so a template and the clinic role of the same key
// start from the same permissions.
Json demoTemplates()
{
    Json out = Json::array();
    for (const auto& r : standardRoles()) {
        Json keys = Json::array();
        for (const auto& p : r.permissions)
            keys.push_back(toStd(p));
        out.push_back(Json{{"template_key", r.key},
                           {"label_en", r.labelEn},
                           {"label_ar", r.labelAr},
                           {"description_en", ""},
                           {"description_ar", ""},
                           {"permissions", std::move(keys)}});
    }
    return out;
}

// Keeps the order of the list; an empty array gives an empty list. An item that is not a string
// makes get() throw.
QStringList strings(const Json& list)
{
    QStringList out;
    for (const auto& item : list)
        out.append(toQString(item.get<std::string>()));
    return out;
}

// The id of the clinic's role made from `key`, created when missing.
qint64 roleFor(FakeAdministration& admin, qint64 clinicId, QHash<QString, qint64>& known, const QString& key,
               const QString& nameAr, std::optional<QString> nameEn, QStringList permissions)
{
    // A known key wins outright: the names and permissions passed in are then ignored. A doctor
    // role taken from an account therefore keeps that account's permissions when the standard
    // roles are added later.
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    // The role goes in with id 0, and the id that counts is the one addRole() returns. The key is
    // copied, not moved, because the map needs it on the next line.
    const qint64 id = admin.addRole(clinicId, FakeRole{0, nameAr, std::move(nameEn), key, std::move(permissions), true});
    // Without this entry the next member with the same key would get a second role.
    known.insert(key, id);
    return id;
}

} // namespace

// The map of role ids lives only for this call, so a second call on the same object would not
// recognise the roles of the first and would add them again.
void addDemoAdministration(FakeAdministration& admin, const FakeSession& session)
{
    admin.setCatalogue(demoDomains(), demoTemplates());
    QHash<qint64, QHash<QString, qint64>> roleIds;

    // Each account's standing in a clinic is its role there.
    for (const auto& user : session.users()) {
        // An account without clinics yields an empty array and adds nothing. The loop keeps the
        // array returned by value() alive until it ends.
        for (const auto& clinic : user.account.value("clinics", Json::array())) {
            const qint64 clinicId = clinic.value("id", qint64(0));
            // Read as plain Json because the name may be null, and value() with a string default
            // would throw on a null that is present.
            const Json nameEn = clinic.value("role_name_en", Json());
            // Indexing roleIds creates the clinic's empty map on first use. Of several accounts
            // with the same role key in a clinic, the first sets the role's names and permissions.
            const qint64 roleId =
                roleFor(admin, clinicId, roleIds[clinicId], toQString(clinic.value("role", std::string())),
                        toQString(clinic.value("role_name_ar", std::string())),
                        nameEn.is_string() ? std::optional(toQString(nameEn.get<std::string>())) : std::nullopt,
                        strings(clinic.value("permissions", Json::array())));
            admin.addMember(clinicId, FakeMember{user.id, toQString(user.account.value("full_name", std::string())),
                                                 user.phone, roleId, user.account.value("is_physician", false)});
        }
    }

    // Incremented before each use, so clinic 11 gets 9001 and 9002, and clinic 23 ends with 9007
    // and 9008, well above the demo users' ids.
    qint64 staffId = 9000;
    for (const qint64 clinicId : kDemoClinicIds) {
        auto& known = roleIds[clinicId];
        // Must run before the staff are added: their role ids are looked up by key, and a missing
        // key would give 0.
        for (const auto& r : standardRoles())
            roleFor(admin, clinicId, known, QLatin1String(r.key), QString::fromUtf8(r.labelAr),
                    QString::fromUtf8(r.labelEn), r.permissions);
        // Added directly because it has no key: it never enters the map, and no member here is
        // given it.
        admin.addRole(clinicId, FakeRole{0, QStringLiteral("مسؤول الاستقبال"), QStringLiteral("Front desk lead"),
                                         std::nullopt,
                                         {QStringLiteral("patient.read_profile"), QStringLiteral("report.read")},
                                         false});
        // The clinic id completes the number, so the same person has a different phone in each
        // clinic; clinic 21's ends in 21.
        admin.addMember(clinicId, FakeMember{++staffId, QStringLiteral("Zainab Ali"),
                                             QStringLiteral("+96478011122%1").arg(clinicId), known.value(QStringLiteral("secretary")),
                                             false});
        admin.addMember(clinicId, FakeMember{++staffId, QStringLiteral("Hussein Kareem"),
                                             QStringLiteral("+96478022233%1").arg(clinicId),
                                             known.value(QStringLiteral("medical_assistant")), false});
    }
}

} // namespace orv::fake
