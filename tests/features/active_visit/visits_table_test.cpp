// The previous-visits table: its cells and columns, and its state holder over
// the real REST client against the local test service.
#include "features/active_visit/data/datasources/visits_table_remote_data_source.h"
#include "features/active_visit/data/repositories/visits_table_repository_impl.h"
#include "features/active_visit/domain/usecases/get_visits_table_usecase.h"
#include "features/active_visit/presentation/state/visits_table/visits_table_cubit.h"
#include "features/active_visit/presentation/state/json_table.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "fake_patients.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"
#include "support/qstring_printer.h"

#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;

// Two layers are checked apart. Plain tests hand small JSON values and rows to formatNumber and
// JsonTable; the fixture then drives VisitsTableCubit through its use case, repository and data
// source to a fake service. Client and repository share one preferences object, so clearing the
// clinic there changes what the cubit does next. Service and client run on separate virtual
// clocks, which lets a test hold an answer back without using up the client's time limits. Request
// counts at the service show whether a call was really sent.
TEST(JsonTable, NumbersAreWrittenAsTheGridShowsThem)
{
    // 36.0 loses its fraction, but 1e15 and -2e20 keep a trailing .0, and at 1e21 the exponent
    // form takes over. On the small side 0.000001 stays decimal while 1.5e-7 does not. Negative
    // zero loses its sign, and the largest qint64 keeps all its digits, which a pass through a
    // double would round.
    const std::pair<Json, const char*> cases[] = {
        {Json(42), "42"},
        {Json(-7), "-7"},
        {Json(36.0), "36"},
        {Json(-2.0), "-2"},
        {Json(36.6), "36.6"},
        {Json(0.5), "0.5"},
        {Json(0.0), "0"},
        {Json(-0.0), "0"},
        {Json(0.1 + 0.2), "0.30000000000000004"},
        {Json(1.5e-7), "1.5e-7"},
        {Json(0.000001), "0.000001"},
        {Json(123456789012.25), "123456789012.25"},
        {Json(1e15), "1000000000000000.0"},
        {Json(1.5e15 + 0.5), "1500000000000000.5"},
        {Json(-2e20), "-200000000000000000000.0"},
        {Json(1e21), "1e+21"},
        {Json(1.25e300), "1.25e+300"},
        {Json(std::numeric_limits<qint64>::max()), "9223372036854775807"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value.dump());
        EXPECT_EQ(formatNumber(value), QString::fromLatin1(text));
    }
}

TEST(JsonTable, ColumnsFollowFirstSightAndCellsShowEveryKindOfValue)
{
    const QList<Json> rows{
        Json::parse(R"({"visit_id": 9, "date": "2026-01-02", "pulse": 72, "mixed": 1, "empty": null})"),
        Json::parse(R"({"visit_id": 8, "bp": "120/80", "pulse": null, "mixed": "n/a", "flag": true,
                        "list": [1, "a"], "obj": {"k": false}})"),
        Json::parse(R"({"date": "2025-12-01", "flag": false, "pulse": 80.5})"),
    };
    const JsonTable table = JsonTable::fromRows(rows);
    // Row 0 gives date, pulse, mixed and empty; row 1 adds bp, flag, list and obj; row 2 adds
    // nothing. That order is not alphabetical, so it also depends on the parsed rows keeping their
    // keys as written. visit_id makes no column.
    EXPECT_EQ(table.columns, (QStringList{QStringLiteral("#"), QStringLiteral("date"), QStringLiteral("pulse"),
                                          QStringLiteral("mixed"), QStringLiteral("empty"), QStringLiteral("bp"),
                                          QStringLiteral("flag"), QStringLiteral("list"), QStringLiteral("obj")}));
    // The hidden key stays in the rows.
    EXPECT_EQ(table.rows.first()["visit_id"], 9);

    // Nulls do not count against a column: pulse holds 72, null and 80.5 and is numeric. One
    // string among numbers is enough to lose it (mixed), and a column of nothing but null never
    // gains it (empty).
    const std::pair<const char*, bool> numeric[] = {
        {"#", true}, {"pulse", true}, {"mixed", false}, {"empty", false}, {"flag", false}, {"date", false},
    };
    for (const auto& [column, isNumeric] : numeric) {
        SCOPED_TRACE(column);
        EXPECT_EQ(table.isNumericColumn(QString::fromLatin1(column)), isNumeric);
    }

    struct Cell {
        int row;
        const char* column;
        const char* text;
    };
    // The # cell is the row index plus one, so row 2 shows 3. A null (pulse of row 1) and a
    // missing key (bp of row 0) both give empty text, and lists and objects come out as JSON
    // without blanks.
    const Cell cells[] = {
        {0, "#", "1"},       {2, "#", "3"},          {0, "pulse", "72"},      {1, "pulse", ""},
        {2, "pulse", "80.5"}, {0, "bp", ""},          {1, "bp", "120/80"},     {1, "flag", "true"},
        {2, "flag", "false"}, {1, "list", "[1,\"a\"]"}, {1, "obj", "{\"k\":false}"}, {0, "empty", ""},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(std::string(c.column) + " of row " + std::to_string(c.row));
        EXPECT_EQ(table.cellText(c.row, QString::fromLatin1(c.column)), QString::fromUtf8(c.text));
    }
}

namespace {

// Both ids are also written out in kPath below; change them together, or scripts and counts would
// match no request.
constexpr qint64 kClinic = 11;
constexpr qint64 kPatient = 1101;

class VisitsTableCubitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The client below takes its address from the service, so listening comes first. A failed
        // assertion here also keeps the test body from running.
        ASSERT_TRUE(service.listen());
        // The three limits of 30 s run on clientTime, which no test here advances, so a held
        // answer cannot turn into a timeout.
        client = std::make_unique<ApiClient>(tokens, status, *preferences,
                                             HttpClientOptions{service.baseUrl(), 30s, 30s, 30s}, clientTime,
                                             clientTime);
        session.addUser(QStringLiteral("+9647701234567"), Json{{"id", 5}, {"full_name", "Dr. Layla"}});
        const auto pair = session.signIn(QStringLiteral("+9647701234567"));
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        status.setAuthenticated();
        ASSERT_TRUE(preferences->saveClinic(ClinicSelection{.id = kClinic}));
        patients.addPatient(kClinic, Json{{"id", kPatient}, {"full_name", "Amal"}, {"visits", Json::array()},
                                          {"visits_table", Json::parse(R"([{"visit_id": 1, "weight": 70.0}])")}});
        auto repository = std::make_shared<VisitsTableRepositoryImpl>(
            std::make_shared<VisitsTableRemoteDataSourceImpl>(client->http()), preferences);
        cubit = std::make_unique<VisitsTableCubit>(std::make_shared<GetVisitsTableUseCase>(repository));
    }

    void load(qint64 patient) { test::await(cubit->load(patient)); }
    const QString kPath = QStringLiteral("/11/patients/1101/visits/table/");

    // The order of these members matters. The service needs its clock, session and patients need
    // the service, and the client and cubit come last so that they are destroyed before the
    // tokens, status and preferences the client was built with.
    test::VirtualTime serviceTime;
    test::VirtualTime clientTime;
    FakeService service{serviceTime};
    FakeSession session{service};
    FakePatients patients{service, &session};
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<VisitsTableCubit> cubit;
};

} // namespace

TEST_F(VisitsTableCubitTest, AFailedReloadKeepsTheRowsAndRetryAsksForTheSamePatient)
{
    EXPECT_EQ(cubit->state().status, VisitsTableStatus::initial);
    // No patient has been asked for yet, so retry has nothing to repeat and must finish without a
    // request.
    test::await(cubit->retry());
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), kPath), 0);

    load(kPatient);
    ASSERT_EQ(cubit->state().status, VisitsTableStatus::loaded);
    ASSERT_EQ(cubit->state().rows.size(), 1);
    EXPECT_EQ(cubit->state().rows.first()["weight"], 70.0);

    struct Case {
        const char* name;
        FakeScript script;
        const char* code;
    };
    // For the 500 only the presence of a failure is checked, hence the null code. The other two
    // succeed as HTTP but have the wrong shape: an object in place of a list, and a list whose
    // items are not rows.
    const Case cases[] = {
        {"server", FakeScript{.status = 500}, nullptr},
        {"not a list", FakeScript{.status = 200, .body = Json{{"rows", 1}}}, "invalid_response"},
        {"a list of numbers", FakeScript{.status = 200, .body = Json::array({1, 2})}, "invalid_response"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A script serves one request; that is why the retry after the loop gets the real rows
        // again with nothing to reset.
        service.script(QStringLiteral("GET"), kPath, c.script);
        test::await(cubit->retry());
        EXPECT_EQ(cubit->state().status, VisitsTableStatus::error);
        ASSERT_TRUE(cubit->state().failure);
        if (c.code) {
            EXPECT_EQ(cubit->state().failure->code, QString::fromLatin1(c.code));
        }
        EXPECT_EQ(cubit->state().rows.size(), 1);
    }
    test::await(cubit->retry());
    EXPECT_EQ(cubit->state().status, VisitsTableStatus::loaded);
    EXPECT_FALSE(cubit->state().failure);
    // One load, three failing retries and the good one make five; the retry before the first load
    // added none.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), kPath), 5);

    // No clinic: nothing is asked of the service.
    preferences->clear();
    // The clinic is looked up anew for this load, though earlier loads for the same patient had
    // one.
    load(kPatient);
    EXPECT_EQ(cubit->state().failure->code, u"NO_CLINIC_SELECTED");
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), kPath), 5);
}

TEST_F(VisitsTableCubitTest, AnAnswerAfterTheCloseIsDropped)
{
    // The delay runs on serviceTime, which stands still until advanced, so the answer cannot
    // overtake the close.
    service.script(QStringLiteral("GET"), kPath, FakeScript{.delay = 1s});
    auto pending = cubit->load(kPatient);
    EXPECT_EQ(cubit->state().status, VisitsTableStatus::loading);
    cubit->close();
    // The held answer goes once the request has reached the service.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.countOf(QStringLiteral("GET"), kPath) == 1; }, 5000));
    serviceTime.advance(1s);
    test::await(std::move(pending));
    // The task has run to its end by now, so a state that is still loading means the answer was
    // dropped, not that it is late.
    EXPECT_EQ(cubit->state().status, VisitsTableStatus::loading);
}
