/*
 * Checks the component registry and the rules its definitions apply, against a fixed UTC clock and
 * without a database. Tests fetch a definition by id through def(), and most refusals go through
 * refusal(), which turns a thrown ClinicalValidationError into its English message so that tables
 * of inputs can be compared in a loop. validate() both judges a value and returns a cleaned form
 * of it, so several passing cases compare the returned JSON as well. The ComponentState tests hand
 * patient and visit snapshots to checkState() to see when a value counts as recorded.
 */
#include "clinical_data/components/component_registry.h"
#include "clinical_data/components/measurement_components.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::clinical;

namespace {

// Throws when version 1 of the id is not registered, so a missing definition fails the test with
// the id in the message instead of dereferencing null.
const ComponentDefinition& def(const char* id)
{
    const auto* d = componentFor(QString::fromLatin1(id), 1);
    if (!d)
        throw std::logic_error(id);
    return *d;
}

// Late enough in the day that zones from UTC+01:30 eastwards are already on 11 March. The date of
// birth cases depend on that, so moving the time to midday would weaken them.
const QDateTime kNow(QDate(2026, 3, 10), QTime(22, 30), Qt::UTC);

// The English message of a refused value, or "" when it passes.
QString refusal(const char* id, const Json& value, const QDateTime& now = kNow)
{
    // Only ClinicalValidationError is turned into text; another exception type leaves the helper
    // and fails the test. The id check is non-fatal, so the message is still returned for the
    // caller to compare.
    try {
        def(id).validate(value, now);
        return {};
    } catch (const ClinicalValidationError& e) {
        EXPECT_EQ(e.componentId(), QString::fromLatin1(id));
        return e.messageEn();
    }
}

// An absent value and an unreadable one are separate inputs: nullopt with readable false is a
// hidden value, nullopt with readable true is an unknown one. checkState() treats the two
// differently.
PropertyValue prop(const char* key, std::optional<Json> value, std::optional<QDateTime> at = {}, bool readable = true)
{
    return PropertyValue{QString::fromLatin1(key), std::move(value), QStringLiteral("measured"), at, readable};
}

} // namespace

TEST(ComponentRegistry, HoldsExactlyTheThirteenVersionOneDefinitions)
{
    // Two definitions may feed one property: both dob rows map to date_of_birth and differ in
    // quality tier.
    const std::vector<std::tuple<const char*, const char*, const char*, bool>> rows{
        {"weight_v1", "weight", "examination", true},
        {"height_v1", "height", "examination", true},
        {"systolic_bp_v1", "systolic_bp", "examination", true},
        {"diastolic_bp_v1", "diastolic_bp", "examination", true},
        {"dob_documented_v1", "date_of_birth", "check_in", false},
        {"dob_estimated_v1", "date_of_birth", "check_in", false},
        {"allergies_v1", "allergies", "past_medical_history", false},
        {"chronic_diseases_v1", "chronic_diseases", "past_medical_history", false},
        {"presenting_complaint_v1", "presenting_complaint", "presenting_complaint", true},
        {"heart_rate_v1", "heart_rate", "examination", true},
        {"respiratory_rate_v1", "respiratory_rate", "examination", true},
        {"oxygen_saturation_v1", "oxygen_saturation", "examination", true},
        {"temperature_v1", "temperature", "examination", true},
    };
    for (const auto& [id, key, stage, visitScoped] : rows) {
        const auto& d = def(id);
        EXPECT_EQ(d.propertyKey(), QString::fromLatin1(key)) << id;
        EXPECT_EQ(d.stage(), QString::fromLatin1(stage)) << id;
        EXPECT_EQ(d.visitScoped(), visitScoped) << id;
    }
    EXPECT_EQ(def("dob_estimated_v1").qualityTier(), QStringLiteral("estimated"));
    EXPECT_EQ(def("weight_v1").groupId(), QStringLiteral("anthropometry"));
    EXPECT_EQ(def("heart_rate_v1").groupId(), std::nullopt);
    // The cast is to a reference, so it throws std::bad_cast if height_v1 is some other kind of
    // component. It therefore checks the type as well as the unit.
    EXPECT_EQ(dynamic_cast<const AnthropometryComponent&>(def("height_v1")).unitLabelEn(), QStringLiteral("cm"));
    // The version is part of the lookup: weight_v1 exists, yet asking for version 2 of it gives
    // null, just as an unregistered id does.
    EXPECT_EQ(componentFor(QStringLiteral("weight_v1"), 2), nullptr);
    EXPECT_EQ(componentFor(QStringLiteral("bmi_v1"), 1), nullptr);
}

TEST(ComponentValidation, MeasurementsKeepOnlyTheirKeyAndTheRightNumberKind)
{
    // The integer 70 comes back as 70.0 because weight is kept as a floating-point number, while
    // 72 bpm stays an integer. Comparing dumped text makes that difference visible, and also shows
    // that the extra "note" key is gone.
    auto weight = def("weight_v1").validate(Json{{"kg", 70}, {"note", "x"}}, kNow);
    EXPECT_EQ(weight.dump(), "{\"kg\":70.0}");
    EXPECT_EQ(def("heart_rate_v1").validate(Json{{"bpm", 72}}, kNow).dump(), "{\"bpm\":72}");

    // Limits are inclusive: 0.2 and 500 kg pass, 0.19 and 500.1 do not. Whole-number components
    // look at the JSON kind and not just the amount, so 72.0 bpm is refused. NAN needs its own
    // check, since comparing it with either limit gives false. The largest unsigned 64-bit number
    // would turn into -1 if read as signed, and has to be refused as well.
    const std::vector<std::tuple<const char*, Json, bool>> cases{
        {"weight_v1", Json{{"kg", 0.2}}, true},      {"weight_v1", Json{{"kg", 500}}, true},
        {"weight_v1", Json{{"kg", 0.19}}, false},    {"weight_v1", Json{{"kg", 500.1}}, false},
        {"weight_v1", Json{{"kg", "70"}}, false},    {"weight_v1", Json{{"kg", NAN}}, false},
        {"heart_rate_v1", Json{{"bpm", 72.0}}, false}, {"oxygen_saturation_v1", Json{{"percent", 101}}, false},
        {"systolic_bp_v1", Json{{"mmhg", 260}}, true}, {"diastolic_bp_v1", Json{{"mmhg", 29}}, false},
        {"temperature_v1", Json{{"celsius", 36.6}}, true}, {"temperature_v1", Json::array(), false},
        {"heart_rate_v1", Json{{"bpm", 18446744073709551615ULL}}, false},
    };
    for (const auto& [id, value, passes] : cases)
        EXPECT_EQ(refusal(id, value).isEmpty(), passes) << id << " " << value.dump();
}

TEST(ComponentValidation, MeasurementMessagesInBothLanguages)
{
    EXPECT_EQ(refusal("weight_v1", Json{{"kg", 0}}), QStringLiteral("Weight must be a number between 0.2 and 500 kg"));
    EXPECT_EQ(refusal("oxygen_saturation_v1", Json{{"percent", 101}}),
              QStringLiteral("Oxygen Saturation must be a whole number between 50 and 100 %"));
    // An absent field gives the same message as a number out of range, so callers can't tell the
    // two apart by text.
    EXPECT_EQ(refusal("temperature_v1", Json::object()),
              QStringLiteral("Temperature must be a number between 30 and 45 °C"));
    // refusal() returns only the English text, so the Arabic message and what() need their own
    // catch. FAIL() covers the case where nothing is thrown.
    try {
        def("heart_rate_v1").validate(Json{{"bpm", 1}}, kNow);
        FAIL();
    } catch (const ClinicalValidationError& e) {
        EXPECT_EQ(e.messageAr(), QStringLiteral("معدل النبض يجب أن يكون رقمًا صحيحًا بين 20 و300 نبضة/دقيقة"));
        EXPECT_STREQ(e.what(),
                     "ClinicalValidationError(heart_rate_v1): Heart Rate must be a whole number between 20 and 300 bpm");
    }
}

TEST(ComponentValidation, DateOfBirthRules)
{
    const auto format = QStringLiteral("Date of birth must be a date in YYYY-MM-DD form");
    const auto missingDay = QStringLiteral("That date does not exist");
    const auto future = QStringLiteral("Date of birth cannot be in the future");
    const auto old = QStringLiteral("Date of birth cannot be more than 130 years ago");
    // 22:30 UTC on 10 March: today is the UTC date even where it is already the 11th.
    const std::vector<std::pair<Json, QString>> cases{
        {Json{{"date", "2023-02-30"}}, missingDay}, {Json{{"date", "2023-13-01"}}, missingDay},
        {Json{{"date", "2023-2-3"}}, format},       {Json{{"date", 20230203}}, format},
        {Json::object(), format},                   {Json{{"date", "2026-03-10"}}, QString()},
        {Json{{"date", "2026-03-11"}}, future},     {Json{{"date", "1896-03-10"}}, QString()},
        {Json{{"date", "1896-03-09"}}, old},        {Json{{"date", "0000-01-01"}}, old},
    };
    // Shape is judged before existence: 2023-2-3 gets the format message, while 2023-13-01 has the
    // right shape and is reported as a date that does not exist. The oldest accepted day is
    // exactly 130 years back, so 1896-03-10 passes and the day before is refused. QDate has no
    // year 0, yet 0000-01-01 must be called too old, so an invalid QDate alone can't decide which
    // message to give.
    for (const auto& [value, message] : cases)
        EXPECT_EQ(refusal("dob_documented_v1", value), message) << value.dump();

    // 29 February 130 years back does not exist and becomes 1 March.
    const QDateTime leap(QDate(2028, 2, 29), QTime(8, 0), Qt::UTC);
    // The limit here differs from QDate::addYears(-130), which would fall back to 28 February 1898
    // and let the second date pass.
    EXPECT_EQ(refusal("dob_estimated_v1", Json{{"date", "1898-03-01"}}, leap), QString());
    EXPECT_EQ(refusal("dob_estimated_v1", Json{{"date", "1898-02-28"}}, leap), old);
    EXPECT_EQ(def("dob_estimated_v1").validate(Json{{"date", "1990-05-01"}, {"x", 1}}, kNow).dump(),
              "{\"date\":\"1990-05-01\"}");
}

TEST(ComponentValidation, MedicalHistoryLists)
{
    // Trimming comes before the duplicate check, which ignores case. "  Penicillin " becomes
    // "Penicillin", the later "penicillin" counts as a repeat, and the first spelling and the
    // order are kept.
    auto kept = def("allergies_v1").validate(Json{{"items", {"  Penicillin ", "penicillin", "Aspirin"}}}, kNow);
    EXPECT_EQ(kept.dump(), "{\"items\":[\"Penicillin\",\"Aspirin\"]}");

    // The 51 entries are identical and would shrink to one if duplicates were removed first.
    // Expecting the limit message fixes the order: count, then merge.
    const Json fiftyOneSame{{"items", std::vector<std::string>(51, "a")}};
    const std::vector<std::pair<Json, QString>> cases{
        {Json{{"items", "Penicillin"}}, QStringLiteral("Allergies must be a list of text entries")},
        {fiftyOneSame, QStringLiteral("Allergies cannot hold more than 50 entries")},
        {Json{{"items", {"a", 3}}}, QStringLiteral("Each entry in Allergies must be text")},
        {Json{{"items", {"word", "   "}}}, QStringLiteral("Allergies cannot contain blank entries")},
        {Json{{"items", {std::string(121, 'x')}}}, QStringLiteral("Each entry in Allergies must be 120 characters or fewer")},
        {Json{{"items", {std::string(120, 'x')}}}, QString()},
    };
    // The length limit is inclusive, 120 characters pass and 121 do not. The dump is cut to 40
    // characters to keep the long lists out of failure output.
    for (const auto& [value, message] : cases)
        EXPECT_EQ(refusal("allergies_v1", value), message) << value.dump().substr(0, 40);

    try {
        def("chronic_diseases_v1").validate(Json{{"items", {""}}}, kNow);
        FAIL();
    } catch (const ClinicalValidationError& e) {
        EXPECT_EQ(e.messageAr(), QStringLiteral("لا يمكن أن تحتوي الأمراض المزمنة على مدخلات فارغة"));
    }
}

TEST(ComponentValidation, PresentingComplaintIsTrimmedAndRequired)
{
    EXPECT_EQ(def("presenting_complaint_v1").validate(Json{{"text", "  cough  "}}, kNow).dump(), "{\"text\":\"cough\"}");
    // Text that is blank after trimming and a value of the wrong type share one message.
    EXPECT_EQ(refusal("presenting_complaint_v1", Json{{"text", "   "}}), QStringLiteral("Presenting complaint text is required"));
    EXPECT_EQ(refusal("presenting_complaint_v1", Json{{"text", 5}}), QStringLiteral("Presenting complaint text is required"));
}

TEST(ComponentState, VisitScopedNeedsTheOpenVisit)
{
    // The patient already has a weight of 70 kg, but without an open visit weight_v1 ignores it
    // and reports missing.
    const PatientSnapshot patient{1, {prop("weight", Json{{"kg", 70.0}})}};
    EXPECT_EQ(def("weight_v1").checkState(std::nullopt, kNow, patient), ComponentState::missing());

    // The visit says 71 kg and the patient 70 kg, so the value returned shows which snapshot was
    // read.
    const VisitSnapshot visit{5, kNow, {prop("weight", Json{{"kg", 71.0}}, kNow)}};
    const auto state = def("weight_v1").checkState(visit, kNow, patient);
    EXPECT_TRUE(state.satisfied);
    EXPECT_EQ(state.mode, ComponentMode::reference);
    EXPECT_EQ(state.value, (Json{{"kg", 71.0}}));
    EXPECT_EQ(def("heart_rate_v1").checkState(visit, kNow, patient), ComponentState::missing());
}

TEST(ComponentState, HiddenValuesCountAsRecordedAndHeightGoesStaleAfter730Days)
{
    const auto& allergies = def("allergies_v1");
    // The property exists but its value is withheld. It still satisfies the component, so a user
    // who may not see it isn't asked to record it again; readable false tells the caller there is
    // nothing to show.
    const PatientSnapshot hidden{1, {prop("allergies", std::nullopt, std::nullopt, false)}};
    const auto state = allergies.checkState(std::nullopt, kNow, hidden);
    EXPECT_TRUE(state.satisfied);
    EXPECT_EQ(state.mode, ComponentMode::reference);
    EXPECT_FALSE(state.readable);
    EXPECT_EQ(state.value, std::nullopt);
    // Same absent value, but readable: now nothing is known, and the component is missing.
    const PatientSnapshot unknown{1, {prop("allergies", std::nullopt)}};
    EXPECT_EQ(allergies.checkState(std::nullopt, kNow, unknown), ComponentState::missing());

    const auto& height = def("height_v1");
    // height_v1 is registered as visit scoped, yet its state is found here with no visit, from the
    // patient's snapshot. Only the recording time varies between calls.
    auto heightAt = [&](std::optional<QDateTime> at) {
        return height.checkState(std::nullopt, kNow, PatientSnapshot{1, {prop("height", Json{{"cm", 170.0}}, at)}});
    };
    // Exactly 730 days old still counts, one millisecond more does not, so the age is measured by
    // instant and not by whole days. A height without a recording time is never treated as stale
    // here.
    EXPECT_TRUE(heightAt(kNow.addDays(-730)).satisfied);
    EXPECT_FALSE(heightAt(kNow.addDays(-730).addMSecs(-1)).satisfied);
    EXPECT_FALSE(heightAt(kNow.addDays(-731)).satisfied);
    EXPECT_TRUE(heightAt(std::nullopt).satisfied);
}
