// The signed-in account with its clinics, the clinic's roles, members,
// clinical settings and contacts, read for their values.
#include "robustness/wire_values.h"

#include "features/account/data/mappers/account_mappers.h"
#include "features/clinic_members/data/models/clinic_members_model.h"
#include "features/clinic_roles/data/models/clinic_roles_model.h"
#include "features/clinical_settings/data/models/clinical_settings_model.h"
#include "features/contacts/data/mappers/contact_mapper.h"
#include "features/contacts/data/models/contact_model.h"

namespace orv {
namespace {

using namespace test::wire;

// Runs the account body through both steps, the wire model and then the mapper, and writes the
// resulting entity as JSON for the golden comparison. The keys on the left are this test's own
// short names, not the wire's: the body's `registration_number` shows up as `registration`. A key
// renamed here must be renamed in the golden entity and in the field pointers of the optional list
// too, or the checks compare different shapes.
Json accountFields(const Json& body)
{
    // Nothing is caught here: an exception from either step reaches attempt(), which accepts the
    // readers' own format errors only. A std::out_of_range, for one, would come back as "escaped:
    // ..." and fail the required-key check.
    const Account a = AccountModelMapper::toEntity(AccountModel::fromJson(body));
    // The body's `phone`, `language` and `is_superuser` are not written, so no value of theirs is
    // compared. They are listed as required keys, which still checks that the reader refuses a
    // body without them.
    return {{"id", a.id},
            {"name", wireText(a.fullName)},
            {"physician", a.isPhysician},
            {"clinics", wireList(a.clinics, [](const Clinic& c) {
                 // The choice between wireText and wireOpt decides how an absent value looks: a
                 // plain text becomes "", an empty optional becomes null. So a dropped
                 // `role_name_ar` is expected as "" and a dropped `role_name_en` as null, and
                 // swapping the helpers would break those rows.
                 return Json{{"id", c.id},
                             {"name", wireText(c.name)},
                             {"specialty", wireText(c.specialty)},
                             {"address", wireText(c.address)},
                             {"registration", wireOpt(c.registrationNumber)},
                             {"role", wireText(c.role)},
                             {"fee", c.defaultVisitFee},
                             {"doctors", wireList(c.doctors,
                                                  [](const Doctor& d) {
                                                      // All four language variants are optionals and fall
                                                      // to null one by one, while `name` is plain text
                                                      // from a key the body must have. Dropping
                                                      // `degree_ar` must leave `degree_en` at "Board".
                                                      return Json{{"id", d.id},
                                                                  {"name", wireText(d.name)},
                                                                  {"name_ar", wireOpt(d.fullNameAr)},
                                                                  {"name_en", wireOpt(d.fullNameEn)},
                                                                  {"degree_ar", wireOpt(d.degreeAr)},
                                                                  {"degree_en", wireOpt(d.degreeEn)}};
                                                  })},
                             {"stage_write", wireTexts(c.stageWrite)},
                             {"collection_read", wireTexts(c.collectionRead)},
                             {"permissions", wireTexts(c.permissions)},
                             {"role_ar", wireText(c.roleNameAr)},
                             {"role_en", wireOpt(c.roleNameEn)}};
             })}};
}

// Writes the roles and the permission catalogue of one body. The body's `templates` are not
// written, so they are covered only by the required-key check, which expects a body without them,
// or with a text in their place, to be refused.
Json rolesFields(const Json& body)
{
    const ClinicRolesData data = ClinicRolesModel::fromJson(body);
    return {{"roles", wireList(data.roles,
                               [](const RoleDefinition& r) {
                                   // `template` is null for a role that names no template; the
                                   // fixture's role 1 names "physician". Permissions keep their
                                   // order, since JSON arrays compare element by element:
                                   // "report.sign" before "visit.write_notes" would not match the
                                   // golden entity.
                                   return Json{{"id", r.id},
                                               {"name_ar", wireText(r.nameAr)},
                                               {"name_en", wireOpt(r.nameEn)},
                                               {"template", wireOpt(r.templateKey)},
                                               {"permissions", wireTexts(r.permissions)},
                                               {"system", r.isSystem},
                                               {"members", r.memberCount},
                                               {"manages", r.managesClinic}};
                               })},
            {"domains", wireList(data.domains, [](const PermissionDomain& d) {
                 // The domain's own `domain` key and its two descriptions are required on the wire
                 // but left out here, so a change in how they are read shows only when the reader
                 // stops refusing a bad one.
                 return Json{{"label_en", wireText(d.labelEn)},
                             {"label_ar", wireText(d.labelAr)},
                             {"permissions", wireList(d.permissions, [](const CataloguePermission& p) {
                                  return Json{{"key", wireText(p.key)},
                                              {"label_en", wireText(p.labelEn)},
                                              {"label_ar", wireText(p.labelAr)},
                                              {"about_en", wireText(p.descriptionEn)},
                                              {"about_ar", wireText(p.descriptionAr)},
                                              {"restricted", p.restricted}};
                              })}};
             })}};
}

// Shared by the member list and the member-created answer, so both goldens must use these keys.
// The wire's `full_name_ar` and `full_name_en` are not written; the member list names them only
// among the keys refused when of another type.
Json memberFields(const ClinicMember& m)
{
    return {{"user", m.userId},
            {"name", wireText(m.fullName)},
            {"phone", wireText(m.phone)},
            {"role", m.roleId},
            {"role_ar", wireText(m.roleNameAr)},
            {"role_en", wireOpt(m.roleNameEn)},
            {"physician", m.isPhysician}};
}

// One writer for stage rows and collection rows, as both are the same row type. The wire names
// their key differently, `stage` in one and `collection` in the other, and both are expected under
// `key`: "check_in" for the stage, "vitals" for the collection.
Json permissionRowFields(const PermissionRow& row)
{
    return {{"key", wireText(row.key)},
            {"label_en", wireText(row.labelEn)},
            {"label_ar", wireText(row.labelAr)},
            {"about_en", wireText(row.descriptionEn)},
            {"about_ar", wireText(row.descriptionAr)},
            {"cells", wireList(row.cells, [](const RoleCell& c) {
                 // The role is compared as its enum number. The golden side casts the same
                 // enumerators, so renumbering the enum moves both sides together and the check
                 // stays about which role was read.
                 return Json{{"role", int(c.role)}, {"granted", c.granted}, {"default", c.isDefault}, {"forced", c.forced}};
             })}};
}

// Writes the collected properties and both permission tables. The body has two lists called
// `stages`: the one under `/collected_properties` goes to `collected`, the top-level one to
// `stages`. The body's nested `inherits_defaults` moves up to `inherits`. Pointers into the body
// and into the entity therefore differ in depth as well as in name.
Json settingsFields(const Json& body)
{
    const ClinicalSettings s = ClinicalSettingsModel::fromJson(JsonView(body));
    return {{"inherits", s.inheritsDefaults},
            {"collected", wireList(s.collectedStages,
                                   [](const CollectedStage& stage) {
                                       return Json{{"stage", wireText(stage.stage)},
                                                   {"label_en", wireText(stage.labelEn)},
                                                   {"label_ar", wireText(stage.labelAr)},
                                                   {"properties", wireList(stage.properties, [](const PropertyOffer& p) {
                                                        // The wire's `collection` and `default_on` are
                                                        // required but not written, so only their refusal is
                                                        // tested. A missing English description gives "",
                                                        // not null, which is what the optional row for
                                                        // `description_en` expects.
                                                        return Json{{"key", wireText(p.propertyKey)},
                                                                    {"label_en", wireText(p.labelEn)},
                                                                    {"label_ar", wireText(p.labelAr)},
                                                                    {"about_en", wireText(p.descriptionEn)},
                                                                    {"about_ar", wireText(p.descriptionAr)},
                                                                    {"collected", p.collected},
                                                                    {"relevance", int(p.relevance)}};
                                                    })}};
                                   })},
            {"stages", wireList(s.stageRows, permissionRowFields)},
            {"collections", wireList(s.collectionRows, permissionRowFields)}};
}

// The body is a bare array and the reader takes one contact, so the loop is done here. If one item
// is refused, the exception leaves the loop and attempt() keeps no partial list.
Json contactsFields(const Json& body)
{
    // Starts as an array because a default Json is null: with no contacts the result is then []
    // and not null.
    Json out = Json::array();
    for (const JsonView& item : JsonView(body).array()) {
        const Contact c = ContactModelMapper::toEntity(ContactModel::fromJson(item));
        // `source` is written as its enum number. Its default is the same `clinic` the golden
        // entity holds, so the expected entity for a dropped or null `source` equals the golden
        // one.
        out.push_back({{"id", c.id},
                       {"phone", wireText(c.phone)},
                       {"name", wireText(c.name)},
                       {"specialty", wireText(c.specialty)},
                       {"notes", wireText(c.notes)},
                       {"source", int(c.source)}});
    }
    return out;
}

// The only entry of the expected member list, in the keys memberFields writes. It matches the
// other cases: user 5 is the account's id, and role 1 is the "Physician" of the clinic roles.
const Json kLina = {{"user", 5},
                    {"name", "Lina Adel"},
                    {"phone", "+9647700000005"},
                    {"role", 1},
                    {"role_ar", "طبيب"},
                    {"role_en", "Physician"},
                    {"physician", true}};

// Builds the table afresh on each call, and each of the three tests calls it, so no test sees
// another's changes. Entries are filled by position: name, fixture, reader, golden entity,
// optional keys, required keys, then optional keys refused when of another type. A trailing list
// left out is empty, as in "member created"; an empty one in the middle must be written as {}.
std::vector<ValueCase> clinicCases()
{
    // Gives the same shape as the cells in permissionRowFields. The three flags are positional:
    // (true, true, false) is granted, on by default and not forced.
    const auto cell = [](ClinicRole role, bool granted, bool isDefault, bool forced) {
        return Json{{"role", int(role)}, {"granted", granted}, {"default", isDefault}, {"forced", forced}};
    };
    // An optional row pairs a pointer into the body with one into the entity. Dropping or nulling
    // `/clinics/0/default_visit_fee` must turn `/clinics/0/fee` from 25000 to 0 and change nothing
    // else. Required pointers are tried twice: erased, then with another type, 7 for a text and
    // "text" for the rest. An array element is not erased but set to 7, so
    // `/clinics/0/stage_write/0` tests that entries must be texts although the list itself may be
    // absent. Json::array keeps a list of objects from being taken for an object.
    return {
        // The Arabic role name falls to an empty text, the English one to none.
        {"account", kAccount, accountFields,
         {{"id", 5},
          {"name", "Lina Adel"},
          {"physician", true},
          {"clinics", Json::array({{{"id", 11},
                                    {"name", "Al-Shifa"},
                                    {"specialty", "Internal medicine"},
                                    {"address", "Baghdad, Karrada"},
                                    {"registration", "R-11"},
                                    {"role", "physician"},
                                    {"fee", 25000},
                                    {"doctors", Json::array({{{"id", 501},
                                                              {"name", "Lina Adel"},
                                                              {"name_ar", "لينا عادل"},
                                                              {"name_en", "Lina Adel"},
                                                              {"degree_ar", "بورد"},
                                                              {"degree_en", "Board"}}})},
                                    {"stage_write", {"check_in"}},
                                    {"collection_read", {"vitals"}},
                                    {"permissions", {"visit.write_notes"}},
                                    {"role_ar", "طبيب"},
                                    {"role_en", "Physician"}}})}},
         {{"/is_physician", "/physician", false},
          {"/clinics/0/registration_number", "/clinics/0/registration", nullptr},
          {"/clinics/0/default_visit_fee", "/clinics/0/fee", 0},
          {"/clinics/0/doctors", "/clinics/0/doctors", Json::array()},
          {"/clinics/0/stage_write", "/clinics/0/stage_write", Json::array()},
          {"/clinics/0/collection_read", "/clinics/0/collection_read", Json::array()},
          {"/clinics/0/permissions", "/clinics/0/permissions", Json::array()},
          {"/clinics/0/role_name_ar", "/clinics/0/role_ar", ""},
          {"/clinics/0/role_name_en", "/clinics/0/role_en", nullptr},
          {"/clinics/0/doctors/0/full_name_ar", "/clinics/0/doctors/0/name_ar", nullptr},
          {"/clinics/0/doctors/0/full_name_en", "/clinics/0/doctors/0/name_en", nullptr},
          {"/clinics/0/doctors/0/degree_ar", "/clinics/0/doctors/0/degree_ar", nullptr},
          {"/clinics/0/doctors/0/degree_en", "/clinics/0/doctors/0/degree_en", nullptr}},
         {"/id", "/phone", "/full_name", "/language", "/is_superuser", "/clinics", "/clinics/0", "/clinics/0/id",
          "/clinics/0/name", "/clinics/0/specialty", "/clinics/0/address_official", "/clinics/0/role",
          "/clinics/0/doctors/0", "/clinics/0/doctors/0/id", "/clinics/0/doctors/0/full_name",
          "/clinics/0/stage_write/0", "/clinics/0/permissions/0"},
         {"/is_physician", "/clinics/0/registration_number", "/clinics/0/default_visit_fee", "/clinics/0/doctors",
          "/clinics/0/role_name_ar", "/clinics/0/role_name_en", "/clinics/0/doctors/0/degree_en"}},
        {"clinic roles", test::wire::kClinicRoles, rolesFields,
         {{"roles", Json::array({{{"id", 1},
                                  {"name_ar", "طبيب"},
                                  {"name_en", "Physician"},
                                  {"template", "physician"},
                                  {"permissions", {"visit.write_notes", "report.sign"}},
                                  {"system", true},
                                  {"members", 2},
                                  {"manages", false}}})},
          {"domains", Json::array({{{"label_en", "Visits"},
                                    {"label_ar", "الزيارات"},
                                    {"permissions", Json::array({{{"key", "visit.write_notes"},
                                                                  {"label_en", "Write notes"},
                                                                  {"label_ar", "كتابة الملاحظات"},
                                                                  {"about_en", "Notes"},
                                                                  {"about_ar", "ملاحظات"},
                                                                  {"restricted", false}}})}}})}},
         {{"/roles/0/name_en", "/roles/0/name_en", nullptr}, {"/roles/0/template_key", "/roles/0/template", nullptr}},
         {"/roles", "/domains", "/templates", "/roles/0", "/roles/0/id", "/roles/0/name_ar", "/roles/0/permissions",
          "/roles/0/permissions/1", "/roles/0/is_system", "/roles/0/member_count", "/roles/0/manages_clinic",
          "/domains/0/domain", "/domains/0/label_en", "/domains/0/label_ar", "/domains/0/description_en",
          "/domains/0/description_ar", "/domains/0/permissions", "/domains/0/permissions/0/key",
          "/domains/0/permissions/0/label_en", "/domains/0/permissions/0/description_ar",
          "/domains/0/permissions/0/restricted", "/templates/0", "/templates/0/template_key",
          "/templates/0/label_ar", "/templates/0/permissions"},
         {"/roles/0/name_en", "/roles/0/template_key"}},
        {"clinic members", kClinicMembers,
         [](const Json& b) {
             // As with contacts, the reader handles one member and the list is walked here,
             // starting from an array so that an empty body gives []. The required pointer `/0`
             // replaces the whole member with 7 and then with "text".
             Json out = Json::array();
             for (const JsonView& item : JsonView(b).array())
                 out.push_back(memberFields(MemberOutModel::fromJson(item)));
             return out;
         },
         Json::array({kLina}),
         {{"/0/role_name_en", "/0/role_en", nullptr}},
         {"/0", "/0/user_id", "/0/full_name", "/0/phone", "/0/role_id", "/0/role_name_ar", "/0/is_physician"},
         {"/0/full_name_ar", "/0/full_name_en", "/0/role_name_en"}},
        {"member created", kMemberCreated,
         [](const Json& b) {
             // The member sits under `member`, beside the flag telling whether an account was
             // created, so its required pointers start with `/member`. Its expected `role_en` is
             // null, where the member list above covers a name that is present.
             const AddMemberResult added = MemberCreatedOutModel::fromJson(JsonView(b));
             return Json{{"member", memberFields(added.member)}, {"account_created", added.accountCreated}};
         },
         {{"member",
           {{"user", 6},
            {"name", "Noor Ali"},
            {"phone", "+9647700000006"},
            {"role", 2},
            {"role_ar", "استقبال"},
            {"role_en", nullptr},
            {"physician", false}}},
          {"account_created", true}},
         {},
         {"/member", "/account_created", "/member/user_id", "/member/is_physician"}},
        {"clinical settings", kClinicalSettings, settingsFields,
         {{"inherits", false},
          {"collected", Json::array({{{"stage", "check_in"},
                                      {"label_en", "Check-in"},
                                      {"label_ar", "الاستقبال"},
                                      {"properties", Json::array({{{"key", "weight"},
                                                                   {"label_en", "Weight"},
                                                                   {"label_ar", "الوزن"},
                                                                   {"about_en", "Body weight"},
                                                                   {"about_ar", ""},
                                                                   {"collected", true},
                                                                   {"relevance", int(PropertyRelevance::universal)}}})}}})},
          {"stages", Json::array({{{"key", "check_in"},
                                   {"label_en", "Check-in"},
                                   {"label_ar", "الاستقبال"},
                                   {"about_en", ""},
                                   {"about_ar", ""},
                                   {"cells", Json::array({cell(ClinicRole::doctor, true, true, false),
                                                          cell(ClinicRole::secretary, false, false, false)})}}})},
          {"collections", Json::array({{{"key", "vitals"},
                                        {"label_en", "Vitals"},
                                        {"label_ar", "العلامات الحيوية"},
                                        {"about_en", ""},
                                        {"about_ar", ""},
                                        {"cells", Json::array({cell(ClinicRole::doctor, true, true, true)})}}})}},
         {{"/collected_properties/stages/0/properties/0/description_en", "/collected/0/properties/0/about_en", ""}},
         {"/collected_properties", "/collected_properties/inherits_defaults", "/collected_properties/stages",
          "/collected_properties/stages/0", "/collected_properties/stages/0/stage",
          "/collected_properties/stages/0/label_ar", "/collected_properties/stages/0/properties",
          "/collected_properties/stages/0/properties/0/property_key",
          "/collected_properties/stages/0/properties/0/label_en",
          "/collected_properties/stages/0/properties/0/collection",
          "/collected_properties/stages/0/properties/0/collected",
          "/collected_properties/stages/0/properties/0/default_on",
          "/collected_properties/stages/0/properties/0/relevance", "/stages", "/stages/0", "/stages/0/stage",
          "/stages/0/label_en", "/stages/0/cells", "/stages/0/cells/0", "/stages/0/cells/0/role",
          "/stages/0/cells/0/granted", "/stages/0/cells/0/default", "/stages/0/cells/0/forced", "/collections",
          "/collections/0/collection", "/collections/0/label_ar", "/collections/0/cells/0/forced"},
         {"/stages/0/description_ar", "/collected_properties/stages/0/properties/0/description_en"}},
        {"contacts", kContacts, contactsFields,
         Json::array({{{"id", 4},
                       {"phone", "+9647700000001"},
                       {"name", "Dr. Omar"},
                       {"specialty", "Cardiology"},
                       {"notes", "Tuesdays"},
                       {"source", int(ContactSource::clinic)}}}),
         {{"/0/specialty", "/0/specialty", ""}, {"/0/notes", "/0/notes", ""}, {"/0/source", "/0/source", int(ContactSource::clinic)}},
         {"/0", "/0/id", "/0/phone", "/0/name"},
         {"/0/specialty", "/0/notes", "/0/source"}},
    };
}

// Takes the function's name without parentheses, as the macro adds the call. In the golden test a
// reader that fails stops the remaining cases, while a wrong value is reported and the loop goes
// on; the other two tests run either way. A new case in the table needs no new test.
ORV_WIRE_VALUE_TESTS(WireValuesClinicTest, clinicCases)

} // namespace
} // namespace orv
