/*
 * Checks how a JSON answer becomes a settings object, and which requests and failures the
 * repository produces. The model tests feed a small hand-made document straight to the parser,
 * whole or with one spot damaged, and touch no service. The repository tests make calls against
 * the local service and compare the last logged request with the expected text. The two sides meet
 * where a damaged answer, which the parser refuses with an exception, must reach the repository's
 * caller as an ordinary failure.
 */
#include "features/clinical_settings/data/models/clinical_settings_model.h"

#include "clinical_settings_stack.h"
#include "support/task_runner.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::await;

// One property with every required key. Its texts cover three kinds of nothing: label_ar is empty,
// description_en is null and description_ar is absent.
Json property(const char* key, bool collected, const char* relevance)
{
    return Json{{"property_key", key}, {"label_en", key},      {"label_ar", ""},          {"description_en", nullptr},
                {"collection", "vitals"}, {"collected", collected}, {"default_on", true}, {"relevance", relevance}};
}

// Built anew on each call, so a test may damage its copy freely. It is valid in spite of its
// oddities: weight appears twice, one relevance differs only in letter case, and the owner and
// Doctor cells carry nothing but a role.
Json validDocument()
{
    return Json{{"collected_properties",
                 Json{{"inherits_defaults", false},
                      {"stages", Json::array({Json{{"stage", "examination"},
                                                   {"label_en", "Examination"},
                                                   {"label_ar", "الفحص"},
                                                   {"properties", Json::array({property("weight", true, "universal"),
                                                                               property("bp", true, "specialty"),
                                                                               property("waist", false, ""),
                                                                               property("weight", true, "Universal")})}}})}}},
                {"stages", Json::array({Json{{"stage", "examination"},
                                             {"label_en", "Examination"},
                                             {"label_ar", "الفحص"},
                                             {"description_ar", "نص"},
                                             {"cells", Json::array({Json{{"role", "owner"}},
                                                                    Json{{"role", "doctor"}, {"granted", true}, {"default", true}, {"forced", true}},
                                                                    Json{{"role", "Doctor"}},
                                                                    Json{{"role", "secretary"}, {"granted", false}, {"default", false}, {"forced", false}}})}}})},
                {"collections", Json::array()}};
}

TEST(ClinicalSettingsModelTest, ReadsStrictlyAndDropsUnknownRoles)
{
    const ClinicalSettings s = ClinicalSettingsModel::fromJson(JsonView(validDocument()));
    EXPECT_FALSE(s.inheritsDefaults);
    ASSERT_EQ(s.collectedStages.size(), 1);
    const auto& props = s.collectedStages[0].properties;
    ASSERT_EQ(props.size(), 4);
    EXPECT_EQ(props[0].relevance, PropertyRelevance::universal);
    EXPECT_EQ(props[1].relevance, PropertyRelevance::specialty);
    EXPECT_EQ(props[2].relevance, PropertyRelevance::optional) << "empty text";
    EXPECT_EQ(props[3].relevance, PropertyRelevance::optional) << "letter case counts";
    // Null and absent both read as no text. A null QString equals an empty one, so this does not
    // tell the two apart.
    EXPECT_EQ(props[0].descriptionEn, QString());
    EXPECT_EQ(props[0].descriptionAr, QString()) << "absent";
    // Document order, with waist left out as not collected and the second weight still in.
    EXPECT_EQ(s.collectedKeys(), (QStringList{QStringLiteral("weight"), QStringLiteral("bp"), QStringLiteral("weight")}));
    ASSERT_EQ(s.stageRows.size(), 1);
    const PermissionRow& row = s.stageRows[0];
    EXPECT_EQ(row.descriptionAr, QStringLiteral("نص"));
    // "owner" and "Doctor" are dropped before their missing keys are read.
    ASSERT_EQ(row.cells.size(), 2);
    EXPECT_EQ(row.cells[0].role, ClinicRole::doctor);
    EXPECT_TRUE(row.cells[0].forced && row.cells[0].isDefault && row.cells[0].granted);
    EXPECT_EQ(row.cells[1].role, ClinicRole::secretary);
    EXPECT_EQ(row.grantedRoles(), QList<ClinicRole>{ClinicRole::doctor});

    // Empty lists are a valid answer; a missing list is malformed, as the next test shows for
    // collections.
    const Json empty = Json{{"collected_properties", Json{{"inherits_defaults", true}, {"stages", Json::array()}}},
                            {"stages", Json::array()},
                            {"collections", Json::array()}};
    const ClinicalSettings none = ClinicalSettingsModel::fromJson(JsonView(empty));
    EXPECT_TRUE(none.collectedStages.isEmpty() && none.stageRows.isEmpty() && none.collectionRows.isEmpty());
}

TEST(ClinicalSettingsModelTest, AMissingOrNullRequiredKeyMakesTheAnswerMalformed)
{
    using Edit = std::function<void(Json&)>;
    Json& (*firstProperty)(Json&) = [](Json& d) -> Json& { return d["collected_properties"]["stages"][0]["properties"][0]; };
    // Index 1 is the doctor. Damaging index 0, the owner, would prove nothing, as an unknown role
    // is dropped before its other keys are read.
    Json& (*firstCell)(Json&) = [](Json& d) -> Json& { return d["stages"][0]["cells"][1]; };
    // Each edit breaks one spot by leaving a key out, setting it to null or giving it the wrong
    // type. A description may be null or absent, yet a number there is still refused.
    const std::pair<const char*, Edit> cases[] = {
        {"no collections", [](Json& d) { d.erase("collections"); }},
        {"inherits null", [](Json& d) { d["collected_properties"]["inherits_defaults"] = nullptr; }},
        {"stage label null", [](Json& d) { d["collected_properties"]["stages"][0]["label_ar"] = nullptr; }},
        {"no collection", [firstProperty](Json& d) { firstProperty(d).erase("collection"); }},
        {"no default_on", [firstProperty](Json& d) { firstProperty(d).erase("default_on"); }},
        {"collected as text", [firstProperty](Json& d) { firstProperty(d)["collected"] = "yes"; }},
        {"description a number", [firstProperty](Json& d) { firstProperty(d)["description_en"] = 3; }},
        {"row label missing", [](Json& d) { d["stages"][0].erase("label_en"); }},
        {"known cell without forced", [firstCell](Json& d) { firstCell(d).erase("forced"); }},
        {"not an object", [](Json& d) { d = Json::array(); }},
    };
    for (const auto& [name, edit] : cases) {
        Json doc = validDocument();
        edit(doc);
        EXPECT_THROW(ClinicalSettingsModel::fromJson(JsonView(doc)), JsonFormatError) << name;
    }
}

class ClinicalSettingsRepositoryTest : public ::testing::Test {
protected:
    // "PUT /api/11/... {body}" of the last request, with the path as sent.
    QString last() const
    {
        // A null body adds nothing, so GET and DELETE give just method and path. The encoded path
        // is used because decoding would hide whether a slash inside a key was escaped.
        const auto& r = stack.service.requests().back();
        return r.method + QLatin1Char(' ') + r.encodedPath + (r.json.is_null() ? QString() : QLatin1Char(' ') + toQString(r.json.dump()));
    }
    test::ClinicalSettingsStack stack;
};

TEST_F(ClinicalSettingsRepositoryTest, SendsEachWriteAsTheServiceReadsIt)
{
    auto& repo = *stack.repository;
    ASSERT_TRUE(await(repo.getSettings()));
    // The client puts /api in front; the paths used for the service's scripts and counts start at
    // the clinic id.
    EXPECT_EQ(last(), QStringLiteral("GET /api/11/settings/clinical/"));

    struct Case {
        const char* name;
        // Held as a function, so each call starts in its own turn of the loop, after the one
        // before has been answered.
        std::function<QCoro::Task<Result<ClinicalSettings>>()> call;
        QString sent;
    };
    // The cases share one service and build on each other: the shortened property list gives the
    // reset something to discard, and a reset with nothing to discard is refused.
    const Case cases[] = {
        {"properties in the given order",
         [&] { return repo.setCollectedProperties({QStringLiteral("height"), QStringLiteral("weight"), QStringLiteral("date_of_birth"), QStringLiteral("allergies")}); },
         QStringLiteral("PUT /api/11/settings/clinical/properties/ {\"property_keys\":[\"height\",\"weight\",\"date_of_birth\",\"allergies\"]}")},
        {"reset", [&] { return repo.resetCollectedProperties(); }, QStringLiteral("DELETE /api/11/settings/clinical/properties/")},
        {"stage roles as wire texts",
         [&] { return repo.setStageWriteRoles(QStringLiteral("past_medical_history"), {ClinicRole::doctor}); },
         QStringLiteral("PUT /api/11/settings/clinical/stages/past_medical_history/ {\"write_roles\":[\"doctor\"]}")},
        {"collection roles in order",
         [&] { return repo.setCollectionReadRoles(QStringLiteral("history"), {ClinicRole::doctor}); },
         QStringLiteral("PUT /api/11/settings/clinical/collections/history/ {\"read_roles\":[\"doctor\"]}")},
    };
    for (const Case& c : cases) {
        const Result<ClinicalSettings> r = await(c.call());
        EXPECT_TRUE(r) << c.name << ": " << (r ? "" : r.error().code.toStdString());
        EXPECT_EQ(last(), c.sent) << c.name;
    }
    // The answer is the whole document after the write.
    const auto after = await(repo.getSettings());
    ASSERT_TRUE(after);
    // Row 1 is history, which the last case narrowed to the doctor; the new read shows that the
    // service kept it.
    EXPECT_EQ(after->collectionRows[1].grantedRoles(), QList<ClinicRole>{ClinicRole::doctor});

    // An empty list is sent as []; a key stays inside its own segment.
    (void)await(repo.setStageWriteRoles(QStringLiteral("check_in"), {}));
    EXPECT_EQ(last(), QStringLiteral("PUT /api/11/settings/clinical/stages/check_in/ {\"write_roles\":[]}"));
    // A slash becomes %2F and a question mark %3F, while dots stay as they are. Unescaped, the
    // text would split into several segments and start a query at the question mark.
    const auto hostile = await(repo.setStageWriteRoles(QStringLiteral("../a/b?c"), {ClinicRole::doctor}));
    EXPECT_EQ(stack.service.requests().back().encodedPath,
              QStringLiteral("/api/11/settings/clinical/stages/..%2Fa%2Fb%3Fc/"));
    ASSERT_FALSE(hostile);
    EXPECT_EQ(hostile.error().code, QStringLiteral("NOT_FOUND"));
}

TEST_F(ClinicalSettingsRepositoryTest, FailuresComeBackAsTheirCodes)
{
    auto& repo = *stack.repository;
    // The secretary is not available for examination, so the list is refused although the doctor
    // in it is allowed.
    const auto invalid = await(repo.setStageWriteRoles(QStringLiteral("examination"),
                                                       {ClinicRole::doctor, ClinicRole::secretary}));
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error().code, QStringLiteral("CLINIC_SETTING_INVALID"));
    // Nothing has been changed on this new stack, so there is no choice to discard.
    const auto inert = await(repo.resetCollectedProperties());
    ASSERT_FALSE(inert);
    EXPECT_EQ(inert.error().code, QStringLiteral("CLINIC_SETTING_INERT"));

    // Status 200 with the other sections missing: the parser's exception must end as a failed
    // result and not escape from the call.
    stack.service.script(QStringLiteral("GET"), test::ClinicalSettingsStack::path(""),
                         fake::FakeScript{.status = 200, .body = Json{{"stages", Json::array()}}});
    const auto malformed = await(repo.getSettings());
    ASSERT_FALSE(malformed);
    EXPECT_EQ(malformed.error(), Failure::invalidResponse());

    test::ClinicalSettingsStack manager(fake::kDemoManagerPhone, 22);
    const auto refused = await(manager.repository->getSettings());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, QStringLiteral("DOCTOR_REQUIRED"));

    // With no clinic saved there is no id to put in the path, so the call fails before anything is
    // sent.
    test::ClinicalSettingsStack noClinic(fake::kDemoOneClinicPhone, std::nullopt);
    const auto none = await(noClinic.repository->setCollectionReadRoles(QStringLiteral("vitals"), {}));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), Failure::noClinicSelected());
    EXPECT_TRUE(noClinic.service.requests().isEmpty());
}

} // namespace
} // namespace orv
