// The clinical engine's sync replies, read for their values.
#include "robustness/wire_values.h"

#include "core/clinical/sync/clinical_dtos.h"

namespace orv {
namespace {

using namespace test::wire;
using namespace clinical;

// Flattens parsed clinical replies back into plain JSON, under short keys that need not match the
// wire names, and pairs a reader with the result it should give. A reply body passes through
// syncReply into a ClinicalDtos parser, and the parsed struct is written out by the field helpers,
// from patient or visit down to single properties. clinicalCases puts body, reader and expected
// result together, and the macro at the end takes that table by name. The helpers keep no state,
// but kHeight and kWeight are shared between cases, so a change to one moves more than one
// expectation.
Json syncPropertyFields(const PropertyValue& p)
{
    // A property without a value and one whose value is JSON null both come out as null here, so
    // it is the readable flag that tells a hidden value from an empty one. The allergies entry of
    // the working set shows the pair: value null, readable false.
    return {{"key", wireText(p.propertyKey)},
            {"value", p.value.value_or(Json(nullptr))},
            {"tier", wireOpt(p.qualityTier)},
            {"at", wireOpt(p.recordedAt)},
            {"readable", p.readable}};
}

Json syncPatientFields(const PatientSnapshot& p)
{
    return {{"patient", p.patientId}, {"properties", wireList(p.properties, syncPropertyFields)}};
}

Json syncVisitFields(const VisitRecord& r)
{
    // The visit number, creation time and properties sit on the inner visit, while the patient and
    // the closing time belong to the record around it. A record with no closing time gives null,
    // as in the current visits case.
    return {{"patient", r.patientId},
            {"visit", r.visit.visitId},
            {"created_at", wireTime(r.visit.createdAt)},
            {"closed_at", wireOpt(r.closedAt)},
            {"properties", wireList(r.visit.properties, syncPropertyFields)}};
}

// The parsers are handed an optional reply. The one made here holds the body it is given, so these
// cases cover a reply that arrived, not the absence of one.
std::optional<Json> syncReply(const Json& body) { return body; }

// An expected result, not a wire body: tier and at stand for quality_tier and updated_at in the
// patient replies.
const Json kHeight = {{"key", "height"},
                      {"value", {{"cm", 170.0}}},
                      {"tier", "measured"},
                      {"at", "2026-01-01T09:00:00.000Z"},
                      {"readable", true}};
// The visit replies name the time recorded_at, yet it lands in the same at field that updated_at
// fills for patients. The visit page case sets the tier to null through goldenWith, and the
// constant keeps "measured" for the current visits case.
const Json kWeight = {{"key", "weight"},
                      {"value", {{"kg", 70.5}}},
                      {"tier", "measured"},
                      {"at", "2026-01-01T09:05:00.000Z"},
                      {"readable", true}};

// After the expected result come rows of wire path, result path and the value read when that wire
// key is left out. The paths in the next list have no such fallback. A fallback row is worth
// having only where the sample holds something else: readable is tested on property 1, which is
// false and turns true, because property 0 is true already.
std::vector<ValueCase> clinicalCases()
{
    return {
        {"clinical blueprint", kBlueprint,
         [](const Json& b) {
             // The result is the stage list itself, so /stages/0 on the wire is /0 in the result.
             // The group is tested on component 1, where "bp" turns to null; component 0 has no
             // group to lose.
             return wireList(ClinicalDtos::parseBlueprint(syncReply(b)), [](const BlueprintStage& s) {
                 return Json{{"stage", wireText(s.stage)},
                             {"label_en", wireText(s.labelEn)},
                             {"label_ar", wireText(s.labelAr)},
                             {"components", wireList(s.components, [](const BlueprintComponent& c) {
                                  return Json{{"id", wireText(c.componentId)},
                                              {"version", c.version},
                                              {"property", wireText(c.propertyKey)},
                                              {"collection", wireText(c.collection)},
                                              {"group", wireOpt(c.groupId)}};
                              })}};
             });
         },
         Json::array({{{"stage", "check_in"},
                       {"label_en", "Check-in"},
                       {"label_ar", "الاستقبال"},
                       {"components", Json::array({{{"id", "weight"},
                                                    {"version", 1},
                                                    {"property", "weight"},
                                                    {"collection", "vitals"},
                                                    {"group", nullptr}},
                                                   {{"id", "blood_pressure"},
                                                    {"version", 1},
                                                    {"property", "blood_pressure"},
                                                    {"collection", "vitals"},
                                                    {"group", "bp"}}})}}}),
         {{"/stages/0/components/1/group_id", "/0/components/1/group", nullptr}},
         {"/stages", "/stages/0", "/stages/0/stage", "/stages/0/label_en", "/stages/0/label_ar", "/stages/0/components",
          "/stages/0/components/0", "/stages/0/components/0/component_id", "/stages/0/components/0/version",
          "/stages/0/components/0/property_key", "/stages/0/components/0/collection"},
         {"/stages/0/components/1/group_id"}},
        // An unreadable value is kept as hidden; a missing "readable" is readable.
        {"clinical working set", kWorkingSet,
         [](const Json& b) {
             const auto set = ClinicalDtos::parseWorkingSet(syncReply(b));
             return Json{{"generated_at", wireTime(set.generatedAt)}, {"patients", wireList(set.patients, syncPatientFields)}};
         },
         {{"generated_at", "2026-01-01T09:00:00.000Z"},
          {"patients", Json::array({{{"patient", 1101},
                                     {"properties", Json::array({kHeight,
                                                                 {{"key", "allergies"},
                                                                  {"value", nullptr},
                                                                  {"tier", nullptr},
                                                                  {"at", nullptr},
                                                                  {"readable", false}}})}}})}},
         {{"/patients/0/properties/0/value", "/patients/0/properties/0/value", nullptr},
          {"/patients/0/properties/0/quality_tier", "/patients/0/properties/0/tier", nullptr},
          {"/patients/0/properties/0/updated_at", "/patients/0/properties/0/at", nullptr},
          {"/patients/0/properties/1/readable", "/patients/0/properties/1/readable", true}},
         {"/generated_at", "/patients", "/patients/0", "/patients/0/patient_id", "/patients/0/properties",
          "/patients/0/properties/0", "/patients/0/properties/0/property_key"},
         {"/patients/0/properties/0/value", "/patients/0/properties/0/quality_tier",
          "/patients/0/properties/0/updated_at", "/patients/0/properties/1/readable"}},
        {"clinical current visits", kCurrentVisits,
         [](const Json& b) {
             const auto current = ClinicalDtos::parseCurrentVisits(syncReply(b));
             return Json{{"generated_at", wireTime(current.generatedAt)}, {"visits", wireList(current.visits, syncVisitFields)}};
         },
         {{"generated_at", "2026-01-01T09:00:00.000Z"},
          {"visits", Json::array({{{"patient", 1101},
                                   {"visit", 11010},
                                   {"created_at", "2026-01-01T09:00:00.000Z"},
                                   {"closed_at", nullptr},
                                   {"properties", Json::array({kWeight})}}})}},
         {{"/visits/0/properties/0/recorded_at", "/visits/0/properties/0/at", nullptr}},
         {"/generated_at", "/visits", "/visits/0", "/visits/0/patient_id", "/visits/0/visit_id", "/visits/0/created_at",
          "/visits/0/properties", "/visits/0/properties/0/property_key"},
         {"/visits/0/properties/0/recorded_at", "/visits/0/properties/0/readable"}},
        {"clinical patient snapshot", kClinicalPatient,
         [](const Json& b) { return syncPatientFields(ClinicalDtos::parsePatient(syncReply(b))); },
         {{"patient", 1101}, {"properties", Json::array({kHeight})}},
         {{"/properties/0/updated_at", "/properties/0/at", nullptr}},
         {"/patient_id", "/properties", "/properties/0", "/properties/0/property_key"},
         {}},
        // Every visit of the page is the requested patient's.
        {"clinical visit page", kVisitPage,
         [](const Json& b) {
             // The rows carry no patient path in this case's lists; the 1101 in the expected visit
             // comes from this argument. Change the two together.
             const auto page = ClinicalDtos::parseVisitPage(syncReply(b), 1101);
             // The total is the one the reply states, not a count of the visits read: 41 is
             // expected beside a single visit.
             return Json{{"total", page.total},
                         {"page", page.page},
                         {"page_size", page.pageSize},
                         {"visits", wireList(page.visits, syncVisitFields)}};
         },
         {{"total", 41},
          {"page", 1},
          {"page_size", 20},
          {"visits", Json::array({{{"patient", 1101},
                                   {"visit", 3},
                                   {"created_at", "2026-01-01T09:00:00.000Z"},
                                   {"closed_at", "2026-01-01T10:00:00.000Z"},
                                   {"properties", Json::array({goldenWith({{"/tier", nullptr}}, kWeight)})}}})}},
         {{"/results/0/closed_at", "/visits/0/closed_at", nullptr}},
         {"/total", "/page", "/page_size", "/results", "/results/0", "/results/0/visit_id", "/results/0/created_at",
          "/results/0/properties"},
         {"/results/0/closed_at"}},
    };
}

ORV_WIRE_VALUE_TESTS(WireValuesClinicalTest, clinicalCases)

} // namespace
} // namespace orv
