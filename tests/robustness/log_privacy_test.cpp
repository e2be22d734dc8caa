// The session log shows a body only as the redactor leaves it: over every
// answer and frame the readers take and every request body the client
// builds, no free text survives, and the fields that name nobody stay.
#include "robustness/wire_fixtures.h"

#include "core/clinical/drain/outbox_drain.h"
#include "core/logging/log_field_rules.h"
#include "core/logging/log_redactor.h"
#include "features/prescribing/data/models/prescription_model.h"
#include "features/auth/data/models/auth_models.h"
#include "features/clinic_roles/data/datasources/clinic_roles_remote_data_source.h"
#include "features/lab_referrals/data/mappers/lab_referral_mapper.h"
#include "features/lab_referrals/data/repositories/lab_referral_repository_impl.h"
#include "features/medical_reports/data/repositories/medical_report_repository_impl.h"
#include "features/referrals/data/repositories/referral_repository_impl.h"
#include "features/reservations/data/datasources/reservation_remote_data_source.h"

#include <gtest/gtest.h>

#include <set>

using namespace orv;
using Json = LogRedactor::Json;

namespace {

// `what` appears in the failure messages, which otherwise could not tell some sixty bodies apart.
struct LoggedBody {
    const char* what;
    Json body;
};

// Throws on malformed JSON, so a broken fixture fails the test instead of passing as an empty
// body.
Json parsedFixture(const char* text) { return Json::parse(text); }

std::vector<LoggedBody> answersAndFrames()
{
    namespace w = orv::test::wire;
    // The name beside each text is for failure messages only. A fixture comes under the privacy
    // check by being listed here.
    const std::vector<std::pair<const char*, const char*>> fixtures{
        {"queue entry", w::kQueueEntry},
        {"queue page", w::kQueuePage},
        {"queue snapshot frame", w::kQueueSnapshotFrame},
        {"queue update frame", w::kQueueUpdateFrame},
        {"queue remove frame", w::kQueueRemoveFrame},
        {"queue payment frame", w::kQueuePaymentFrame},
        {"queue vitals frame", w::kQueueVitalsFrame},
        {"queue clinical frame", w::kQueueClinicalFrame},
        {"conversation", w::kConversation},
        {"conversation snapshot frame", w::kConversationSnapshotFrame},
        {"conversation updated frame", w::kConversationUpdatedFrame},
        {"conversation message frame", w::kConversationMessageFrame},
        {"conversation status frame", w::kConversationStatusFrame},
        {"notification", w::kNotification},
        {"notification snapshot frame", w::kNotificationSnapshotFrame},
        {"notification frame", w::kNotificationFrame},
        {"doctor referral", w::kReferral},
        {"patient profile", w::kPatientProfile},
        {"patients page", w::kPatientsPage},
        {"patient attachments", w::kPatientAttachments},
        {"upload address", w::kUploadUrl},
        {"prescription", w::kPrescription},
        {"lab referral", w::kLabReferral},
        {"labs", w::kLabs},
        {"lab tests", w::kLabTests},
        {"medical report", w::kMedicalReport},
        {"report templates", w::kReportTemplates},
        {"report draft", w::kReportDraft},
        {"contacts", w::kContacts},
        {"reservation", w::kReservation},
        {"payment summary", w::kPaymentSummary},
        {"clinic roles", w::kClinicRoles},
        {"clinic members", w::kClinicMembers},
        {"member created", w::kMemberCreated},
        {"clinical settings", w::kClinicalSettings},
        {"blueprint", w::kBlueprint},
        {"working set", w::kWorkingSet},
        {"current visits", w::kCurrentVisits},
        {"clinical patient", w::kClinicalPatient},
        {"visit page", w::kVisitPage},
        {"account", w::kAccount},
        {"token pair", w::kTokenPair},
        {"medicine results", w::kMedicineResults},
        {"drug interactions", w::kDrugInteractions},
        {"catalogue", w::kCatalogue},
        {"chief complaints", w::kChiefComplaints},
    };
    std::vector<LoggedBody> out;
    for (const auto& [what, text] : fixtures)
        out.push_back({what, parsedFixture(text)});
    return out;
}

// The bodies come from the client's own builders, not from copies of their JSON, so a field added
// to a builder is checked without touching this test. The texts are mostly phrases, which are
// unlikely to turn up in the log by chance.
std::vector<LoggedBody> requestBodies()
{
    PrescriptionLineItem drug;
    drug.drugName = QStringLiteral("Amoxil forte");
    drug.dose = QStringLiteral("two tablets");
    drug.duration = QStringLiteral("ten days");
    drug.notes = QStringLiteral("after meals");
    // Same line with an override, so both forms of a prescription line are built.
    PrescriptionLineItem named = drug;
    named.drugNameOverride = QStringLiteral("Grandma's syrup");
    // The members are filled by position: the id, the test's name, the override, the notes. This
    // one has no catalogue id and the next one has nothing but id and name, so the referral below
    // holds both kinds.
    const LabReferralLineItem byName{std::nullopt, QStringLiteral("Ferritin"), QStringLiteral("Ferritin, fasting"),
                                     QStringLiteral("morning sample")};
    const LabReferralLineItem fromCatalogue{7, QStringLiteral("CBC"), std::nullopt, std::nullopt};

    clinical::OutboxEntry reading;
    reading.idempotencyKey = QStringLiteral("9b1c2d3e");
    reading.componentId = QStringLiteral("allergies_v1");
    // The free text lies two levels down, in a list inside a map, so a redactor that looked at the
    // top level alone would leak it.
    reading.value = Json{{"items", Json::array({Json{{"code", "PEN"}, {"text", "hives after penicillin"}}})}};
    reading.recordedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    reading.clientVisitId = QStringLiteral("v-77");
    clinical::OutboxEntry weight = reading;
    weight.componentId = QStringLiteral("weight_v1");
    // A reading without any text in its value. collectTexts takes strings only, so what this body
    // checks is the fields around the number.
    weight.value = Json{{"kg", 72.5}};

    ReportGenerationOptions report;
    // The prompt puts a patient's name in the middle of a sentence, where the key is the one sign
    // that it is there.
    report.prompt = QStringLiteral("Sick leave for Sara Kareem, fever since Monday");
    report.patientBackground = true;
    report.labResults = true;

    return {
        {"sign-in code request", OtpRequestBody{QStringLiteral("+9647701234567")}.toJson()},
        {"sign-in code check",
         OtpVerifyBody{QStringLiteral("+9647701234567"), QStringLiteral("482913"), QStringLiteral("Front desk PC")}.toJson()},
        {"sign-out", LogoutRequest{QStringLiteral("eyJ.refresh.token")}.toJson()},
        {"walk-in", ReservationRemoteDataSourceImpl::createBody(BookingSource::walkIn, QStringLiteral("2026-03-02"), 501,
                                                                QStringLiteral("Omar Farouk"), QStringLiteral("male"),
                                                                QStringLiteral("back pain"), QStringLiteral("+9647709876543"))},
        {"booking change", ReservationRemoteDataSourceImpl::updateBody(
                               Json{{"full_name", "Omar Farouk"}, {"phone", "07709876543"}, {"notes", "late"}})},
        {"prescription line", PrescriptionLineItemRequest::toRequestJson(drug)},
        {"prescription line by name", PrescriptionLineItemRequest::toRequestJson(named)},
        {"lab line by name", LabReferralLineItemRequest::toRequestJson(byName)},
        {"lab referral", LabReferralRepositoryImpl::referralBody(3, {byName, fromCatalogue},
                                                                 QStringLiteral("suspected anaemia"), 1101,
                                                                 LabReferralUrgency::urgent, 11010)},
        {"doctor referral", ReferralRepositoryImpl::createBody(4, ContactSource::clinic,
                                                               QStringLiteral("Dear colleague, Sara has chest pain"),
                                                               1101, {7}, {11010}, ReferralUrgency::normal)},
        {"role", ClinicRolesRemoteDataSourceImpl::roleBody(QStringLiteral("ممرضة"), QStringLiteral("Night nurse"),
                                                           {QStringLiteral("visit.write_notes")},
                                                           ClinicRolesRemoteDataSourceImpl::RoleBodyFor::update)},
        {"report draft", MedicalReportRepositoryImpl::generationBody(report)},
        {"allergy reading", clinical::OutboxDrain::uploadBody(reading)},
        {"weight reading", clinical::OutboxDrain::uploadBody(weight)},
    };
}

// Every text of a body with the key it stands under (a list's items under
// the list's), and whether a field above it is masked whole.
struct Text {
    // Empty for a text that stands under no key at all.
    std::string key;
    std::string value;
    // Set from the fields above as well as from the text's own key. Such a text must be gone from
    // the log even where its own key would be shown.
    bool underWholeMask;
};

// Walks the body depth first. An object hands its own key down, a list hands on the key it stands
// under: {"permissions": ["report.sign"]} gives the key permissions, and {"cta": [{"label":
// "Open"}]} gives label. Null stands for no key, as at the root.
void collectTexts(const Json& value, const std::string* key, bool masked, std::vector<Text>& out)
{
    // Once true it stays true for the whole branch below, since the flag is passed down and never
    // cleared.
    const bool maskedHere = masked || (key && LogFieldRules::masksWholeValue(*key));
    if (value.is_object()) {
        // The pointer to the key is used within this call only; what is kept in `out` is a copy.
        for (const auto& [k, item] : value.items())
            collectTexts(item, &k, maskedHere, out);
    } else if (value.is_array()) {
        for (const auto& item : value)
            collectTexts(item, key, maskedHere, out);
    } else if (value.is_string()) {
        // Numbers, booleans and nulls are left out here; the second test covers numbers and maps
        // for some of the keys.
        out.push_back({key ? *key : std::string(), value.get<std::string>(), maskedHere});
    }
}

TEST(LogPrivacy, NoFreeTextOfAnyBodyTheClientSendsOrReadsSurvivesWhileTheFieldsNamingNobodyStay)
{
    auto bodies = answersAndFrames();
    for (auto& body : requestBodies())
        bodies.push_back(std::move(body));
    // Collected over all bodies, for the check at the end that the log has not been masked down to
    // nothing useful.
    std::set<std::string> keptKeys;
    for (const auto& [what, body] : bodies) {
        // Goes through the same text form the logger gets, so parsing and writing in the redactor
        // are part of what is tested.
        const std::string logged = LogRedactor::redactJsonString(QString::fromStdString(body.dump())).toStdString();
        std::vector<Text> texts;
        collectTexts(body, nullptr, false, texts);
        // Gathered in a pass of its own, since a masked text can come before the shown one it
        // equals. In the clinic roles "visit.write_notes" stands under both "permissions" and
        // "key"; shown for the first, it would be found in the log whatever happened to the
        // second.
        std::set<std::string> shownValues;
        for (const auto& t : texts)
            if (!t.underWholeMask && LogFieldRules::showsText(t.key))
                shownValues.insert(t.value);
        for (const auto& t : texts) {
            // The JSON form, with its quotes and escapes, so a kept text counts only if it stands
            // in the log as a whole string.
            const std::string quoted = Json(t.value).dump();
            if (!t.underWholeMask && LogFieldRules::showsText(t.key)) {
                EXPECT_NE(logged.find(quoted), std::string::npos) << what << ": " << t.key << " lost";
                keptKeys.insert(t.key);
            } else if (t.value.size() > 1 && !shownValues.contains(t.value)) {
                // Texts of at most one byte are passed over: an empty one is found in every
                // string, and a single character turns up by chance.
                EXPECT_EQ(logged.find(quoted), std::string::npos) << what << ": " << t.key << " = " << t.value;
                // The bare value is looked for as well, which catches it inside a longer string.
                // The quoted form above catches values whose quotes or backslashes are escaped in
                // the log.
                EXPECT_EQ(logged.find(t.value), std::string::npos) << what << ": " << t.key << " = " << t.value;
            }
        }
    }
    // The log still tells records, states and times apart.
    for (const char* key : {"uuid", "state", "status", "type", "created_at", "mime_type", "idempotency_key",
                            "component_id", "urgency", "booking_source", "permissions", "recorded_at"})
        EXPECT_TRUE(keptKeys.contains(key)) << key;
}

// Whatever the service adds under these keys, it never passes, also as a
// number or a map: the allow-list must never take one of them in.
TEST(LogPrivacy, TheFreeTextKeysOfTheModelsArePassedByNoRule)
{
    // Keys alone, with no body around them, so this list holds even for a key that no fixture
    // carries as text.
    const std::vector<std::string> freeText{
        "letter", "referral_reason", "prompt", "content", "notes", "visit_notes", "lab_notes", "patient_background",
        "lab_results", "value", "storage_key", "body", "title", "full_name", "full_name_ar", "name_en", "phone",
        "patient_phone", "author_phone", "date_of_birth", "description", "detail", "message", "label", "text",
        "file_name", "test_name", "drug_name", "drug_name_override", "dose", "duration", "frequency", "gender",
        "address_official", "registration_number", "specialty", "device_name", "otp", "token", "refresh_token",
        "upload_url", "url", "next", "items", "complaint", "diagnosis", "reason", "error",
    };
    for (const auto& key : freeText) {
        // Asks the rule itself, and the lines below ask the redactor, so a disagreement between
        // the two shows.
        EXPECT_FALSE(LogFieldRules::showsText(key)) << key;
        // The inner pair of braces makes an object of one member, the key with its text. The
        // result must be exactly that key with "***", so the key stays readable and no part of the
        // text does.
        const Json logged = LogRedactor::redactJson(Json{{key, "Sara Kareem 0770"}});
        EXPECT_EQ(logged, Json({{key, "***"}})) << key;
    }
    // Two of these keys, "pin" and "patient_name", are not in the list above.
    for (const char* key : {"value", "phone", "notes", "pin", "date_of_birth", "patient_name"}) {
        // A phone sent as a number has no quotes, so a redactor that masks strings only would let
        // it through.
        EXPECT_EQ(LogRedactor::redactJson(Json{{key, 7701234567}}), Json({{key, "***"}})) << key;
        // The map must go as a whole: masking inside it would leave {"id": 1} standing, which
        // shows that something was there and which record it was.
        EXPECT_EQ(LogRedactor::redactJson(Json{{key, Json{{"id", 1}}}}), Json({{key, "***"}})) << key;
    }
}

} // namespace
