/*
 * Checks the allergen and chronic disease lists from the service's answer up to the state a cubit
 * shows. Cubits from the fixture share one repository, so a list fetched through one of them is
 * already there for the next. The test of malformed answers makes a new repository for each table
 * row instead, and goes back to a cubit for its last check. Request counts at the local service
 * tell a kept list from one fetched again.
 */
#include "clinical_lists_fixture.h"

#include "support/task_runner.h"

namespace orv {
namespace {

using test::ClinicalListsTest;

const char* const allergensPath = "/catalogue/allergens/";

TEST_F(ClinicalListsTest, EachListIsFetchedOnceForTheProcess)
{
    auto first = catalogueCubit();
    test::await(first->load(CatalogueKind::allergens));
    ASSERT_TRUE(std::holds_alternative<ClinicalCatalogueLoaded>(first->state()));
    const auto loaded = std::get<ClinicalCatalogueLoaded>(first->state());
    // `items` holds the whole list of 12, while `choices` holds only six of them, in the order
    // checked below.
    EXPECT_EQ(loaded.items.size(), 12);
    EXPECT_EQ(loaded.items.first(), (CatalogueItem{QStringLiteral("Penicillin"), true}));
    QStringList choices;
    for (const auto& c : loaded.choices)
        choices << c.name;
    EXPECT_EQ(choices, (QStringList{QStringLiteral("Penicillin"), QStringLiteral("Sulfonamides"), QStringLiteral("Aspirin"),
                                    QStringLiteral("Latex"), QStringLiteral("Peanuts"), QStringLiteral("Pollen")}));

    auto second = catalogueCubit();
    test::await(second->load(CatalogueKind::allergens));
    EXPECT_EQ(second->state(), first->state());
    // Still one request after two loads by two cubits, so the second was answered from the shared
    // repository.
    EXPECT_EQ(requestsTo(allergensPath), 1);

    test::await(second->load(CatalogueKind::chronicDiseases));
    // Each kind is kept apart: holding the allergens does not answer for the chronic diseases,
    // which cost a request of their own.
    EXPECT_EQ(std::get<ClinicalCatalogueLoaded>(second->state()).items.first().name,
              QStringLiteral("Diabetes mellitus type 2"));
    EXPECT_EQ(requestsTo("/catalogue/chronic-diseases/"), 1);
}

TEST_F(ClinicalListsTest, AFailureIsNotKept)
{
    // The script covers one request. The second load gets the demo list again, which is why the
    // same cubit can go from error to loaded.
    net.service.script(QStringLiteral("GET"), QString::fromLatin1(allergensPath), {.status = 503, .body = Json::object()});
    auto cubit = catalogueCubit();
    test::await(cubit->load(CatalogueKind::allergens));
    EXPECT_TRUE(std::holds_alternative<ClinicalCatalogueError>(cubit->state()));
    test::await(cubit->load(CatalogueKind::allergens));
    EXPECT_TRUE(std::holds_alternative<ClinicalCatalogueLoaded>(cubit->state()));
    EXPECT_EQ(requestsTo(allergensPath), 2);
}

TEST_F(ClinicalListsTest, AnswersOfTheWrongShape)
{
    // `nullopt` marks a body that must be refused as a whole. A null or missing name reads as an
    // empty string and a missing `is_choice` as false, but a value of another type is an error. An
    // empty list is a valid answer.
    const std::pair<Json, std::optional<QList<CatalogueItem>>> cases[] = {
        {Json{{"results", Json::array()}}, std::nullopt},
        {Json::array({"Penicillin"}), std::nullopt},
        {Json::array({Json{{"name", 7}}}), std::nullopt},
        {Json::array({Json{{"name", "Latex"}, {"is_choice", "yes"}}}), std::nullopt},
        {Json::array({Json{{"name", nullptr}, {"code", nullptr}}, Json{{"code", "X"}, {"is_choice", true}}}),
         QList<CatalogueItem>{{QString(), false}, {QString(), true}}},
        {Json::array(), QList<CatalogueItem>{}},
    };
    for (const auto& [body, expected] : cases) {
        // A shared repository would keep the first list it accepts, and the rows after that one
        // would never reach the service.
        CatalogueRepositoryImpl fresh(std::make_shared<CatalogueRemoteDataSourceImpl>(net.api->http()));
        net.service.script(QStringLiteral("GET"), QString::fromLatin1(allergensPath), {.status = 200, .body = body});
        const auto result = test::await(fresh.getAllergens());
        if (expected) {
            ASSERT_TRUE(result.has_value()) << body.dump();
            EXPECT_EQ(*result, *expected);
        } else {
            ASSERT_FALSE(result.has_value()) << body.dump();
            EXPECT_EQ(result.error(), Failure::invalidResponse());
        }
    }
    auto cubit = catalogueCubit();
    net.service.script(QStringLiteral("GET"), QString::fromLatin1(allergensPath), {.status = 200, .body = Json::object()});
    test::await(cubit->load(CatalogueKind::allergens));
    EXPECT_TRUE(std::holds_alternative<ClinicalCatalogueError>(cubit->state()));
}

TEST_F(ClinicalListsTest, TwoFirstCallsBothFetchAndAClosedCubitStaysQuiet)
{
    // Both calls start before either is awaited, so the second finds no finished list to reuse and
    // sends its own request.
    auto a = catalogue->getChronicDiseases();
    auto b = catalogue->getChronicDiseases();
    EXPECT_TRUE(test::await(std::move(a)).has_value());
    EXPECT_TRUE(test::await(std::move(b)).has_value());
    EXPECT_EQ(requestsTo("/catalogue/chronic-diseases/"), 2);

    auto cubit = catalogueCubit();
    auto load = cubit->load(CatalogueKind::allergens);
    // The cubit is closed with its load under way. The load is still awaited to its end, and the
    // state must stay at Loading.
    cubit->close();
    test::await(std::move(load));
    EXPECT_TRUE(std::holds_alternative<ClinicalCatalogueLoading>(cubit->state()));
}

} // namespace
} // namespace orv
