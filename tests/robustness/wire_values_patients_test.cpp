// The patient file, the patients list, a patient's documents, the upload
// address, download links and doctor referrals with their drafted letter,
// read for their values.
#include "robustness/wire_values.h"

#include "core/json/answer_text.h"
#include "features/patients/domain/wire/patient_mappers.h"

namespace orv {
namespace {

using namespace test::wire;

// Gives a profile under short names of its own, so a body's date_of_birth turns up as born, and an
// empty optional becomes null. patientsPageFields calls it for each row. The patient file lists
// its fields separately, because it has a clinic, visits and referrals to show and no last visit.
Json profileFields(const PatientProfile& p)
{
    return {{"id", p.id},
            {"name", wireText(p.fullName)},
            {"phone", wireText(p.phone)},
            {"gender", wireText(p.gender)},
            {"age", wireOpt(p.age)},
            {"born", wireOpt(p.dateOfBirth)},
            {"last_visit_at", wireOpt(p.lastVisitAt)}};
}

// Handed by name to wireList, so it has to take one Visit and return one Json. Some keys differ
// from the body's: attachments become files and file_name becomes name, which is why
// /visits/0/attachments/0/file_name is looked for at /visits/0/files/0/name.
Json visitFields(const Visit& v)
{
    return {{"id", v.id},
            {"patient", v.patientId},
            {"clinic", v.clinicId},
            {"created_by", v.createdBy},
            {"title", wireOpt(v.title)},
            {"title_set_at", wireOpt(v.titleOverriddenAt)},
            {"created_at", wireTime(v.createdAt)},
            {"closed_at", wireOpt(v.closedAt)},
            {"notes", wireList(v.notes,
                               [](const VisitNote& n) {
                                   // The body's note also has a visit and a created_at, which are
                                   // left out of the result, so a wrong value in them makes no
                                   // difference here. The time compared is the last update, 10:12
                                   // in kFollowUp and not the visit's 10:00.
                                   return Json{{"id", n.id},
                                               {"author", n.author},
                                               {"body", wireText(n.body)},
                                               {"updated", wireTime(n.lastUpdated)}};
                               })},
            {"files", wireList(v.attachments, [](const VisitAttachment& a) {
                 return Json{{"id", a.id},
                             {"visit", a.visitId},
                             {"name", wireText(a.fileName)},
                             {"mime", wireText(a.mimeType)},
                             {"created_at", wireTime(a.createdAt)}};
             })}};
}

// Shows urgency and state twice, as the enum's number and as the text sent, since the number alone
// can't tell what an unknown value was. The state "replied" gives unknown and "replied"; an
// urgency the client knows gives urgent and an empty text. The patient file and the referral case
// both go through here, so a changed key affects both.
Json referralFields(const Referral& r)
{
    // The round brackets in Json(id) matter: Json{id} may be taken as a list and give [11010]
    // where the number 11010 is expected.
    const auto ids = [](const QList<qint64>& list) { return wireList(list, [](qint64 id) { return Json(id); }); };
    // Two kinds of file lie side by side and must not be swapped. files holds the ids of the
    // shared attachments, [5] in the referral case, while replies holds the referral's own
    // attachments as objects, such as echo.pdf with its author. The enums are cast to int, as in
    // the expected values, so a renumbered enum needs no change here.
    return {{"id", r.id},
            {"contact", wireText(r.contactName)},
            {"patient", r.patientId},
            {"patient_name", wireText(r.patientName)},
            {"urgency", int(r.urgency)},
            {"urgency_as_sent", wireText(r.urgencyAsSent)},
            {"letter", wireText(r.letter)},
            {"state", int(r.state)},
            {"state_as_sent", wireText(r.stateAsSent)},
            {"token", wireOpt(r.token)},
            {"expires_at", wireOpt(r.expiresAt)},
            {"created_at", wireTime(r.createdAt)},
            {"visits", ids(r.sharedVisits)},
            {"files", ids(r.sharedAttachments)},
            {"erased_at", wireOpt(r.snapshotErasedAt)},
            {"notes", wireList(r.notes,
                               [](const ReferralNote& n) {
                                   return Json{{"content", wireText(n.content)},
                                               {"author", wireText(n.authorDisplay)},
                                               {"created_at", wireTime(n.createdAt)}};
                               })},
            {"replies", wireList(r.attachments, [](const ReferralAttachment& a) {
                 return Json{{"id", a.id},
                             {"name", wireText(a.fileName)},
                             {"mime", wireText(a.mimeType)},
                             {"author", wireText(a.authorDisplay)}};
             })}};
}

// Goes through both steps, body to model and model to entity, so a value dropped or changed in
// either one shows up in the result. It checks nothing itself; the comparison is left to the
// expected values in patientCases.
Json patientFileFields(const Json& body)
{
    const PatientFullProfile p = PatientFullProfileModelMapper::toEntity(PatientFullProfileModel::fromJson(JsonView(body)));
    return {{"id", p.id},
            {"name", wireText(p.fullName)},
            {"phone", wireText(p.phone)},
            {"gender", wireText(p.gender)},
            {"age", wireOpt(p.age)},
            {"born", wireOpt(p.dateOfBirth)},
            {"clinic", p.clinicId},
            {"visits", wireList(p.visits, visitFields)},
            {"referrals", wireList(p.referrals, referralFields)}};
}

// Reads the page's three numbers straight from the model and maps just the rows. Each row is
// mapped twice from one model, once as a profile to be returned and once as a Patient to be
// checked against it.
Json patientsPageFields(const Json& body)
{
    const PatientsPageModel page = PatientsPageModel::fromJson(JsonView(body));
    return {{"total", page.total},
            {"page", page.page},
            {"page_size", page.pageSize},
            {"results", wireList(page.results, [](const PatientModel& m) {
                 // The row as the list shows it, and as a patient picked from it.
                 const Patient picked = PatientModelMapper::toEntity(m);
                 Json row = profileFields(PatientModelMapper::toProfileEntity(m));
                 // The picked patient isn't part of the result, so its name and gender are
                 // compared with the profile's on the spot. EXPECT is needed because the lambda
                 // returns a value: googletest's ASSERT macros leave with a bare return and would
                 // not compile here. After a mismatch the row is still returned.
                 EXPECT_EQ(row["name"], wireText(picked.fullName));
                 EXPECT_EQ(row["gender"], wireText(picked.gender));
                 return row;
             })}};
}

Json patientDocumentsFields(const Json& body)
{
    return wireList(modelsFromJsonList<PatientAttachmentModel>(JsonView(body)), [](const PatientAttachmentModel& m) {
        const PatientAttachment a = PatientAttachmentModelMapper::toEntity(m);
        // The source comes from the model and the other fields from the entity, so both m and a
        // are in use. A document with no mime type gives null, because the field is optional here,
        // while a visit's attachment gives an empty string.
        return Json{{"id", a.id},
                    {"source", wireText(m.source)},
                    {"uuid", wireText(a.uuid)},
                    {"name", wireText(a.fileName)},
                    {"created_at", wireTime(a.createdAt)},
                    {"mime", wireOpt(a.mimeType)}};
    });
}

// What visitFields should return for the visit in the patient file, so it uses that function's
// keys and not the body's. Lists with a single entry are spelt with Json::array, since plain
// braces around one object may be read as the object itself. Constants like this are set up in
// order of definition, so it has to stay above the test macro that is given patientCases.
const Json kFollowUp = {{"id", 11010},
                        {"patient", 1101},
                        {"clinic", 11},
                        {"created_by", 5},
                        {"title", "Follow-up"},
                        {"title_set_at", nullptr},
                        {"created_at", "2026-03-01T10:00:00.000Z"},
                        {"closed_at", nullptr},
                        {"notes", Json::array({{{"id", 3},
                                                {"author", 5},
                                                {"body", "Stable"},
                                                {"updated", "2026-03-01T10:12:00.000Z"}}})},
                        {"files", Json::array({{{"id", 4},
                                                {"visit", 11010},
                                                {"name", "x-ray.png"},
                                                {"mime", "image/png"},
                                                {"created_at", "2026-03-01T10:20:00.000Z"}}})}};

// Each case gives a name, a body, the function that reads it and the fields expected from it. The
// triples after that pair a path in the body with a path in the result and the value due there.
// The two paths differ wherever the reader renames a key: /date_of_birth goes with /born and null.
std::vector<ValueCase> patientCases()
{
    // In the referral case /state is paired with /state_as_sent and not with /state. Its expected
    // state is already unknown, because "replied" is not one the client knows, so a lost state
    // would leave that number as it was and show just in the text, which turns empty. /urgency
    // starts as urgent and can be checked on the number itself.
    return {
        {"patient file", kPatientProfile, patientFileFields,
         {{"id", 1101},
          {"name", "Sara Kareem"},
          {"phone", "+9647701234567"},
          {"gender", "female"},
          {"age", 34},
          {"born", "1992-01-15T00:00:00.000Z"},
          {"clinic", 11},
          {"visits", Json::array({kFollowUp})},
          {"referrals", Json::array()}},
         // A patient without a stated gender is not taken for male.
         {{"/phone", "/phone", ""},
          {"/gender", "/gender", ""},
          {"/age", "/age", nullptr},
          {"/date_of_birth", "/born", nullptr},
          {"/visits", "/visits", Json::array()},
          {"/visits/0/title", "/visits/0/title", nullptr},
          {"/visits/0/notes", "/visits/0/notes", Json::array()},
          {"/visits/0/attachments", "/visits/0/files", Json::array()},
          {"/visits/0/notes/0/body", "/visits/0/notes/0/body", ""},
          {"/visits/0/attachments/0/file_name", "/visits/0/files/0/name", ""},
          {"/visits/0/attachments/0/mime_type", "/visits/0/files/0/mime", ""}},
         {"/id", "/full_name", "/clinic", "/visits/0", "/visits/0/id", "/visits/0/patient", "/visits/0/clinic",
          "/visits/0/created_by", "/visits/0/created_at", "/visits/0/notes/0", "/visits/0/notes/0/id",
          "/visits/0/notes/0/visit", "/visits/0/notes/0/author", "/visits/0/notes/0/created_at",
          "/visits/0/notes/0/last_updated", "/visits/0/attachments/0/id", "/visits/0/attachments/0/visit",
          "/visits/0/attachments/0/uploaded_by", "/visits/0/attachments/0/created_at"},
         {"/phone", "/gender", "/age", "/date_of_birth", "/visits", "/referrals", "/visits/0/title",
          "/visits/0/attachments/0/file_size", "/visits/0/attachments/0/label"}},
        {"patients page", kPatientsPage, patientsPageFields,
         {{"total", 1},
          {"page", 1},
          {"page_size", 25},
          {"results", Json::array({{{"id", 1101},
                                    {"name", "Sara Kareem"},
                                    {"phone", "+9647701234567"},
                                    {"gender", "female"},
                                    {"age", 34},
                                    {"born", "1992-01-15T00:00:00.000Z"},
                                    {"last_visit_at", "2026-03-01T10:00:00.000Z"}}})}},
         {{"/results/0/gender", "/results/0/gender", ""},
          {"/results/0/age", "/results/0/age", nullptr},
          {"/results/0/date_of_birth", "/results/0/born", nullptr},
          {"/results/0/last_visit_at", "/results/0/last_visit_at", nullptr}},
         {"/results", "/total", "/page", "/page_size", "/results/0", "/results/0/id", "/results/0/full_name",
          "/results/0/phone"},
         {"/results/0/age", "/results/0/gender", "/results/0/last_visit_at"}},
        {"patient documents", kPatientAttachments, patientDocumentsFields,
         Json::array({{{"id", 7},
                       {"source", "visit"},
                       {"uuid", "3f2a"},
                       {"name", "scan.pdf"},
                       {"created_at", "2026-03-01T10:00:00.000Z"},
                       {"mime", "application/pdf"}}}),
         {{"/0/source", "/0/source", ""}, {"/0/file_name", "/0/name", ""}, {"/0/mime_type", "/0/mime", nullptr}},
         {"/0", "/0/id", "/0/uuid", "/0/created_at"},
         {"/0/source", "/0/visit_id", "/0/file_size", "/0/uploaded_by_user_id", "/0/label"}},
        {"upload address", kUploadUrl,
         [](const Json& b) {
             // No entity mapper follows the model here, so its two texts are compared as they are,
             // under the shorter names key and url.
             const auto address = UploadUrlModel::fromJson(JsonView(b));
             return Json{{"key", wireText(address.storageKey)}, {"url", wireText(address.uploadUrl)}};
         },
         {{"key", "clinics/11/a.pdf"}, {"url", "https://storage.orvessa.example/put?sig=1"}},
         {},
         {"/storage_key", "/upload_url"}},
        // A file's download link and a drafted referral letter.
        {"download link", kDownloadLink, [](const Json& b) { return Json{{"url", wireText(answerText(b, "url"))}}; },
         {{"url", "https://storage.orvessa.example/get?sig=2"}},
         {},
         {"/url"}},
        {"letter draft", kLetterDraft, [](const Json& b) { return Json{{"letter", wireText(answerText(b, "letter"))}}; },
         {{"letter", "Dear colleague, please see"}},
         {},
         {"/letter"}},
        // An urgency or state the client does not know is kept as sent,
        // never read as normal or sent.
        {"referral", kReferral,
         [](const Json& b) { return referralFields(ReferralModelMapper::toEntity(ReferralModel::fromJson(JsonView(b)))); },
         {{"id", 31},
          {"contact", "Dr. Omar"},
          {"patient", 1101},
          {"patient_name", "Sara Kareem"},
          {"urgency", int(ReferralUrgency::urgent)},
          {"urgency_as_sent", ""},
          {"letter", "Dear colleague"},
          {"state", int(ReferralState::unknown)},
          {"state_as_sent", "replied"},
          {"token", "tok-31"},
          {"expires_at", "2026-04-01T00:00:00.000Z"},
          {"created_at", "2026-03-01T10:00:00.000Z"},
          {"visits", {11010, 11011}},
          {"files", {5}},
          {"erased_at", nullptr},
          {"notes", Json::array({{{"content", "Seen"}, {"author", "Dr. Omar"}, {"created_at", "2026-03-02T10:00:00.000Z"}}})},
          {"replies",
           Json::array({{{"id", 2}, {"name", "echo.pdf"}, {"mime", "application/pdf"}, {"author", "Dr. Omar"}}})}},
         {{"/contact_name", "/contact", ""},
          {"/patient_name", "/patient_name", ""},
          {"/urgency", "/urgency", int(ReferralUrgency::unknown)},
          {"/letter", "/letter", ""},
          {"/state", "/state_as_sent", ""},
          {"/token", "/token", nullptr},
          {"/expires_at", "/expires_at", nullptr},
          {"/shared_visits", "/visits", Json::array()},
          {"/shared_attachments", "/files", Json::array()},
          {"/notes", "/notes", Json::array()},
          {"/attachments", "/replies", Json::array()},
          {"/notes/0/content", "/notes/0/content", ""},
          {"/notes/0/author_display", "/notes/0/author", ""},
          {"/attachments/0/file_name", "/replies/0/name", ""},
          {"/attachments/0/mime_type", "/replies/0/mime", ""},
          {"/attachments/0/author_display", "/replies/0/author", ""}},
         {"/id", "/contact_id", "/patient_id", "/created_at", "/notes/0", "/notes/0/id", "/notes/0/created_at",
          "/attachments/0", "/attachments/0/id", "/attachments/0/created_at"},
         {"/urgency", "/state", "/token", "/shared_visits", "/shared_visits/1", "/shared_attachments/0",
          "/notes/0/author_phone"}},
    };
}

ORV_WIRE_VALUE_TESTS(WireValuesPatientsTest, patientCases)

} // namespace
} // namespace orv
