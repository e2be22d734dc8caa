/*
 * Drives medicine search and interaction checks from the widget, the cubit and the repository down
 * through the real HTTP client to a local fake service. The fixture signs a user in, fills the
 * service with the demo catalogue and builds the repository; the tests then call it directly or
 * through a MedicineSearchCubit or a MedicineSearchField. Two virtual clocks are shared:
 * clientTime runs the client's typing delay, serviceTime releases answers the service holds back,
 * so a test decides which answer lands first. The network traffic itself still needs the running
 * event loop, so steps of virtual time alternate with QTest waits.
 */
#include "features/prescribing/presentation/widgets/medicine_search_dropdown.h"
#include "features/prescribing/presentation/widgets/medicine_search_field.h"
#include "features/medicine/data/datasources/medicine_remote_data_source.h"
#include "features/medicine/data/repositories/medicine_repository_impl.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"
#include "features/medicine/presentation/entry/medicine_search_cubit.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "fake_medicine.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;

namespace {

const QString kPhone = QStringLiteral("+9647701234567");
// Written the way service.script() takes a path. Recorded requests carry "/api" in front of it,
// which sentQueries() adds before comparing.
const QString kSearch = QStringLiteral("/medicine/autocomplete/");
const QString kCheck = QStringLiteral("/medicine/ddi/");

// The repository over the real REST client against the local test service
// with the demo catalogue.
class MedicineServiceTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Listening comes first because the client below is built from service.baseUrl(). ASSERT
        // leaves SetUp on failure, so no client is built without a service.
        ASSERT_TRUE(service.listen());
        client = std::make_unique<ApiClient>(tokens, status, clinicPrefs,
                                             HttpClientOptions{service.baseUrl(), 30s, 30s, 30s}, clientTime,
                                             clientTime);
        session.addUser(kPhone, Json{{"id", 5}, {"full_name", "Dr. Layla"}});
        const auto pair = session.signIn(kPhone);
        // Both tokens are stored before the status turns to authenticated, so whoever reacts to
        // the status finds them in place.
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        status.setAuthenticated();
        addDemoMedicines(medicine);
        repository = std::make_shared<MedicineRepositoryImpl>(
            std::make_shared<MedicineRemoteDataSourceImpl>(client->http()));
    }

    // The values of "q" the service received, decoded.
    QStringList sentQueries() const
    {
        // allQueryItemValues returns all "q" items of a request, not just the first. A search text
        // that broke apart into two items would therefore show up as an extra entry in the list.
        QStringList out;
        for (const auto& r : service.requests()) {
            if (r.path == QStringLiteral("/api") + kSearch)
                out << QUrlQuery(r.query).allQueryItemValues(QStringLiteral("q"), QUrl::FullyDecoded);
        }
        return out;
    }

    // Declaration order matters from here on: the service is built on serviceTime, session and
    // medicine on the service, clinicPrefs on the store. Destruction runs backwards, so the
    // repository and the client go before the tokens, the clocks and the service they use.
    test::VirtualTime serviceTime;
    // Separate from serviceTime so that a test can end the typing delay without also releasing an
    // answer the service is holding.
    test::VirtualTime clientTime;
    FakeService service{serviceTime};
    FakeSession session{service};
    FakeMedicine medicine{service, &session};
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    MemoryPreferenceStore store;
    ClinicPreferencesService clinicPrefs{store};
    std::unique_ptr<ApiClient> client;
    std::shared_ptr<MedicineRepository> repository;
};

TEST_F(MedicineServiceTest, SearchTextReachesTheServiceAsOneValueWithAsciiDigits)
{
    // The tail "&q=1" is there to be mistaken for a second parameter: sent unescaped, it would
    // arrive as 600 x's plus a separate value "1".
    const QString longQuery = QString(600, u'x') + QStringLiteral("&q=1");
    // Pairs of typed text and the text the service must decode. The first holds characters with a
    // meaning of their own in a URL, and the second mixes two sets of Arabic digits, where ٥٠٠٠٠
    // becomes 50000 and ۱۲ becomes 12 while the letters stay.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a&b#c+d=e %"), QStringLiteral("a&b#c+d=e %")},
        {QStringLiteral("فيتامين ٥٠٠٠٠ ۱۲"), QStringLiteral("فيتامين 50000 12")},
        {longQuery, longQuery},
    };
    for (const auto& [typed, sent] : cases)
        EXPECT_TRUE(test::await(repository->searchMedicines(typed)));
    QStringList expected;
    for (const auto& c : cases)
        expected << c.second;
    // Comparing whole lists checks count and order as well as text. It has to stand before the
    // searches below, which would add further entries.
    EXPECT_EQ(sentQueries(), expected);

    // Upper case on purpose: the catalogue entry is "Warfarin", so the match must ignore case.
    const auto found = test::await(repository->searchMedicines(QStringLiteral("WARF")));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1);
    EXPECT_EQ(found->first().name, QStringLiteral("Warfarin"));
    EXPECT_EQ(found->first().scientificName, QStringLiteral("Warfarin sodium"));
    const auto tramadol = test::await(repository->searchMedicines(QStringLiteral("tram")));
    ASSERT_TRUE(tramadol && tramadol->size() == 1);
    EXPECT_TRUE(tramadol->first().isControlled);
    EXPECT_EQ(tramadol->first().controlledCategory, QStringLiteral("Schedule IV"));
}

TEST_F(MedicineServiceTest, InteractionsAreCheckedAmongTheIdsSentAndDeduplicated)
{
    const auto found = test::await(repository->checkInteractions({13, 17, 18}));
    ASSERT_TRUE(found) << found.error().code.toStdString();
    // The dump is compared as text, which pins the key name, the numbers being sent as numbers,
    // and their order.
    EXPECT_EQ(service.requests().last().json.dump(), R"({"drug_ids":[13,17,18]})");
    ASSERT_EQ(found->size(), 2);
    EXPECT_EQ(found->at(0).firstDrugName, QStringLiteral("Ibuprofen"));
    EXPECT_EQ(found->at(0).secondDrugName, QStringLiteral("Warfarin"));
    EXPECT_EQ(found->at(0).description, QStringLiteral("With warfarin, ibuprofen can cause gastrointestinal bleeding."));
    EXPECT_TRUE(found->at(0).isSevere());
    EXPECT_EQ(found->at(1).firstDrugName, QStringLiteral("Aspirin"));

    // The service's key order decides which side's entry wins, not numeric order.
    Json results = Json::object();
    // The pair 3 and 10 is reported twice, once under each id, with different descriptions. As
    // text "10" sorts before "3", so the entry under "10" is met first and the one under "3" is
    // dropped as a duplicate, leaving a single result.
    results["10"] = Json::array({Json{{"drug_id", 3}, {"drug_name", "Three"}, {"description", "under 10"}}});
    results["3"] = Json::array({Json{{"drug_id", 10}, {"drug_name", "Ten"}, {"description", "under 3"}}});
    service.script(QStringLiteral("POST"), kCheck, FakeScript{.status = 200, .body = Json{{"results", results}}});
    const auto ordered = test::await(repository->checkInteractions({3, 10}));
    ASSERT_TRUE(ordered);
    ASSERT_EQ(ordered->size(), 1);
    EXPECT_EQ(ordered->first().description, QStringLiteral("under 10"));
}

TEST_F(MedicineServiceTest, AnswersOfTheWrongShapeAndErrors)
{
    // An expected value of nullopt means the call must succeed: results that are null or absent
    // are accepted, while results of the wrong type, or holding a malformed element or key, fail
    // the whole call as invalidResponse. A service error keeps the code from its body.
    const struct {
        const char* what;
        QString path;
        FakeScript script;
        std::optional<Failure> expected;
    } cases[] = {
        {"search results null", kSearch, {.status = 200, .body = Json{{"results", nullptr}}}, std::nullopt},
        {"check results missing", kCheck, {.status = 200, .body = Json::object()}, std::nullopt},
        {"element without id", kSearch, {.status = 200, .body = Json::parse(R"({"results":[{"name":"x"}]})")},
         Failure::invalidResponse()},
        {"id 3.0", kSearch, {.status = 200, .body = Json::parse(R"({"results":[{"id":3.0}]})")},
         Failure::invalidResponse()},
        {"results a text", kSearch, {.status = 200, .body = Json{{"results", "none"}}}, Failure::invalidResponse()},
        {"non-decimal key", kCheck, {.status = 200, .body = Json::parse(R"({"results":{"abc":[]}})")},
         Failure::invalidResponse()},
        {"service error", kSearch, {.status = 503, .body = Json{{"code", "CATALOGUE_DOWN"}}},
         Failure{FailureKind::Server, QStringLiteral("CATALOGUE_DOWN")}},
        // The network stack retries a dropped request once by itself.
        {"dropped", kCheck, {.drop = true, .times = 0}, Failure::network()},
    };
    for (const auto& c : cases) {
        service.script(c.path == kSearch ? QStringLiteral("GET") : QStringLiteral("POST"), c.path, c.script);
        // Each lambda is called on the spot and turns its own result type into an optional
        // Failure, since the two branches of the conditional need one common type.
        const auto failure = c.path == kSearch
                                 ? [&] {
                                       auto r = test::await(repository->searchMedicines(QStringLiteral("amox")));
                                       return r ? std::optional<Failure>() : std::optional(r.error());
                                   }()
                                 : [&] {
                                       auto r = test::await(repository->checkInteractions({17, 18}));
                                       return r ? std::optional<Failure>() : std::optional(r.error());
                                   }();
        EXPECT_EQ(failure, c.expected) << c.what;
        // A script left in place could answer the next case that uses the same path.
        service.clearScripts();
    }
}

TEST_F(MedicineServiceTest, TypingInTheFieldShowsTheNewestAnswerOnly)
{
    MedicineSearchCubit cubit(std::make_shared<SearchMedicinesUseCase>(repository), clientTime);
    // The first search is held back by the service until after the second.
    service.script(QStringLiteral("GET"), kSearch, FakeScript{.delay = 2s});
    // The query goes out after the typing delay, so nothing is sent until clientTime moves.
    cubit.queryChanged(QStringLiteral("amox"));
    clientTime.advance(300ms);
    // The wait makes sure that "amox" is the request that takes the delayed script. Without it the
    // second search could pick up the delay and the answers would come in the usual order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requests().size() == 1; }, 5000));

    cubit.queryChanged(QStringLiteral(" para "));
    clientTime.advance(300ms);
    // serviceTime has not moved, so "amox" is still unanswered and any results seen here belong to
    // "para".
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<MedicineSearchResults>(cubit.state()); }, 5000));
    const auto* shown = std::get_if<MedicineSearchResults>(&cubit.state());
    EXPECT_EQ(shown->query, QStringLiteral("para"));

    // Now the stale answer is released, and the short real wait gives the event loop time to
    // deliver it to the client, if it is still listening.
    serviceTime.advance(2s);
    QTest::qWait(50);
    ASSERT_EQ(sentQueries(), (QStringList{QStringLiteral("amox"), QStringLiteral("para")}));
    // Read again because the pointer looks into the cubit's state, which a late answer could have
    // replaced.
    shown = std::get_if<MedicineSearchResults>(&cubit.state());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->query, QStringLiteral("para"));
    ASSERT_EQ(shown->medicines.size(), 1);
    EXPECT_EQ(shown->medicines.first().name, QStringLiteral("Paracetamol"));
}

TEST_F(MedicineServiceTest, TheFieldsDropdownShowsTheNewestAnswerOnly)
{
    QWidget window;
    window.resize(480, 600);
    auto repo = repository;
    auto* time = &clientTime;
    // The last argument but one supplies a cubit factory and a timer source. The shared_ptr is
    // built from an empty owner and a raw pointer, so it refers to the fixture's clock without
    // ever deleting it.
    MedicineSearchField field(
        QString(), QStringLiteral("Drug name"), false, [](const QString&) {}, [](const Medicine&) {},
        {[repo, time] { return std::make_shared<MedicineSearchCubit>(std::make_shared<SearchMedicinesUseCase>(repo), *time); },
         std::shared_ptr<TimerSource>(std::shared_ptr<void>(), time)},
        &window);
    field.resize(440, 60);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field.input()->setFocus();
    // Gives an empty list both when there is no dropdown and when it has no tiles yet, so it can
    // be polled while a search is running.
    auto names = [&] {
        QStringList out;
        if (field.dropdown())
            for (const QWidget* tile : field.dropdown()->findChildren<QWidget*>(QStringLiteral("medicineTile")))
                out << tile->accessibleName();
        return out;
    };

    // The first search is held back by the service until after the second.
    service.script(QStringLiteral("GET"), kSearch, FakeScript{.delay = 2s});
    // The four key strokes fall within one instant of clientTime, so they make one search, not
    // four.
    QTest::keyClicks(field.input(), QStringLiteral("amox"));
    clientTime.advance(300ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.requests().size() == 1; }, 5000));
    ASSERT_NE(field.dropdown()->findChild<QWidget*>(QStringLiteral("medicineSearchSearching")), nullptr);

    // With the old text selected, typing replaces it; otherwise the field would read "amoxpara".
    field.input()->selectAll();
    QTest::keyClicks(field.input(), QStringLiteral("para"));
    clientTime.advance(300ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !names().isEmpty(); }, 5000));
    // Kept to compare with the tiles after the late answer: equal lists show that nothing was
    // added, removed or reordered.
    const QStringList newest = names();
    EXPECT_TRUE(newest.contains(QStringLiteral("Paracetamol")));
    EXPECT_FALSE(newest.contains(QStringLiteral("Amoxicillin")));

    serviceTime.advance(2s);
    QTest::qWait(50);
    EXPECT_EQ(sentQueries(), (QStringList{QStringLiteral("amox"), QStringLiteral("para")}));
    EXPECT_EQ(names(), newest);
}

TEST_F(MedicineServiceTest, DigitsGoOutInAsciiWhileTheStateKeepsWhatWasTyped)
{
    MedicineSearchCubit cubit(std::make_shared<SearchMedicinesUseCase>(repository), clientTime);
    cubit.queryChanged(QStringLiteral("  Vitamin D3 ٥٠٠٠٠ "));
    clientTime.advance(300ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<MedicineSearchResults>(cubit.state()); }, 5000));
    // The spaces at both ends are trimmed and the digits converted for the request. The state
    // below keeps the trimmed text with its Arabic digits.
    EXPECT_EQ(sentQueries(), QStringList{QStringLiteral("Vitamin D3 50000")});
    const auto& shown = std::get<MedicineSearchResults>(cubit.state());
    EXPECT_EQ(shown.query, QStringLiteral("Vitamin D3 ٥٠٠٠٠"));
    ASSERT_EQ(shown.medicines.size(), 1);

    // A failed search after a good one must replace the results with the error state. The
    // reference "shown" points into the state, so it is not used from here on.
    service.script(QStringLiteral("GET"), kSearch, FakeScript{.status = 500, .body = Json::object()});
    cubit.queryChanged(QStringLiteral("amox"));
    clientTime.advance(300ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<MedicineSearchError>(cubit.state()); }, 5000));
}

} // namespace
