/*
 * Checks how clinical replies become typed data and how the sync steps fetch and store them. The
 * parser tests feed literal JSON to the parse functions and compare either the exact error text or
 * the resulting fields. The sync tests run ClinicalSync on a scripted HTTP port and a snapshot
 * store, then read back the requested paths and the stored state. Tests steer a run by replacing a
 * reply member before they call a sync step, since the script looks replies up at request time.
 */
#include "clinical_fixture.h"

#include "clinical_data/errors.h"
#include "core/clinical/sync/clinical_dtos.h"
#include "core/clinical/sync/clinical_endpoints.h"
#include "core/clinical/sync/clinical_sync.h"

namespace orv::clinical::test {
namespace {

using namespace ClinicalDtos;

Json parseJson(const char* text) { return Json::parse(text); }

struct ParseCase {
    const char* reply;
    const char* body;
    const char* message;
};

// Only the exception matters here, so the parsed result is dropped. A name not listed falls
// through to parseVisitPage, so a misspelt one shows up as a wrong message. The 7 is the patient
// id that a visit page needs from its caller, since its rows carry none.
void parseBy(const std::string& reply, const Json& body)
{
    if (reply == "blueprint")
        parseBlueprint(body);
    else if (reply == "working set")
        parseWorkingSet(body);
    else if (reply == "current visits")
        parseCurrentVisits(body);
    else if (reply == "patient")
        parsePatient(body);
    else
        parseVisitPage(body, 7);
}

TEST(ClinicalDtosTest, MalformedRepliesNameTheOffendingPath)
{
    // The path in a message starts at the nearest named object, not at the root: a bad label
    // inside a blueprint is reported as stage.label_ar. A faulty list element is written as []
    // without its index. A missing required field reads as null, as the visit without created_at
    // shows.
    const ParseCase cases[] = {
        {"blueprint", "null", "blueprint: expected an object, got null"},
        {"blueprint", R"({"stages": {}})", "blueprint.stages: expected a list, got object"},
        {"blueprint", R"({"stages": [3]})", "blueprint.stages[]: expected an object, got integer"},
        {"blueprint", R"({"stages": [{"stage": "a", "label_en": "A", "label_ar": 1, "components": []}]})",
         "stage.label_ar: expected a string, got integer"},
        {"blueprint", R"({"stages": [{"stage": "a", "label_en": "A", "label_ar": "A", "components": ["x"]}]})",
         "stage.components[]: expected an object, got string"},
        {"blueprint",
         R"({"stages": [{"stage": "a", "label_en": "A", "label_ar": "A", "components": [{"component_id": "w",
            "version": "1", "property_key": "w", "collection": "c"}]}]})",
         "component.version: expected an integer, got string"},
        {"blueprint",
         R"({"stages": [{"stage": "a", "label_en": "A", "label_ar": "A", "components": [{"component_id": "w",
            "version": 1, "property_key": "w", "collection": "c", "group_id": 4}]}]})",
         "component.group_id: expected a string, got integer"},
        {"working set", R"({"generated_at": null, "patients": []})",
         "working set.generated_at: expected a timestamp, got null"},
        {"working set", R"({"generated_at": "2026-01-01T09:00:00Z", "patients": [5]})",
         "patient: expected an object, got integer"},
        {"working set", R"({"generated_at": "2026-01-01T09:00:00Z", "patients": [{"patient_id": 1, "properties": [2]}]})",
         "patient.properties[]: expected an object, got integer"},
        {"patient", R"({"patient_id": 1, "properties": [{"property_key": "h", "readable": "yes"}]})",
         "property.readable: expected a boolean, got string"},
        {"patient", R"({"patient_id": 1, "properties": [{"property_key": "h", "updated_at": "soon"}]})",
         "property.updated_at: expected a timestamp, got string"},
        {"patient", R"({"patient_id": 1, "properties": [{"property_key": "h", "value": [1]}]})",
         "property.value: expected an object, got list"},
        {"patient", R"({"patient_id": 1, "properties": [{"property_key": "h", "quality_tier": false}]})",
         "property.quality_tier: expected a string, got boolean"},
        {"current visits", R"({"generated_at": "2026-01-01T09:00:00Z", "visits": [{"patient_id": 1, "visit_id": 2,
            "properties": []}]})",
         "visit.created_at: expected a timestamp, got null"},
        {"current visits", R"({"generated_at": "2026-01-01T09:00:00Z", "visits": [{"patient_id": 1, "visit_id": 2,
            "created_at": "2026-01-01T09:00:00Z", "properties": [{"property_key": "w", "recorded_at": 5}]}]})",
         "property.recorded_at: expected a timestamp, got integer"},
        {"visit page", R"({"total": 1, "page": 1, "page_size": 20, "results": [null]})",
         "visit page.results[]: expected an object, got null"},
        {"visit page", R"({"total": 1, "page": 1, "page_size": 20, "results": [{"visit_id": 3,
            "created_at": "2026-01-01T09:00:00Z", "closed_at": 1, "properties": []}]})",
         "visit.closed_at: expected a timestamp, got integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        try {
            // Wrapping the literal in std::string makes this a comparison of text; two const char
            // pointers would be compared by address.
            parseBy(c.reply, c.body == std::string("null") ? Json() : parseJson(c.body));
            // ADD_FAILURE records the failure without leaving the test, so the remaining cases
            // still run.
            ADD_FAILURE() << "parsed";
        } catch (const ClinicalFormatError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(ClinicalDtosTest, PropertiesKeepHiddenValuesAndTimesBecomeUtc)
{
    // The id is 2 to the power 53 plus 1, which a double cannot hold: a parser that went through
    // floating point would return 9007199254740992. The height has no readable field and the
    // allergies have readable false with a null value, so one reply covers both the default and
    // the hidden case.
    const auto patient = parsePatient(parseJson(R"({"patient_id": 9007199254740993, "properties": [
        {"property_key": "height", "value": {"cm": 170.0}, "quality_tier": "measured",
         "updated_at": "2026-01-01T12:00:00+03:00"},
        {"property_key": "allergies", "value": null, "readable": false}]})"));
    EXPECT_EQ(patient.patientId, 9007199254740993LL);
    ASSERT_EQ(patient.properties.size(), 2);
    const auto& height = patient.properties[0];
    EXPECT_TRUE(height.readable);
    // 12:00 at +03:00 is 09:00 UTC. QDateTime equality compares instants only, so the time spec
    // needs its own check below.
    EXPECT_EQ(height.recordedAt, QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(height.recordedAt->timeSpec(), Qt::UTC);
    EXPECT_EQ(*height.value, parseJson(R"({"cm": 170.0})"));
    // A hidden property stays in the list with no value, so readers can tell a value they may not
    // see from a property the patient lacks.
    const auto& hidden = patient.properties[1];
    EXPECT_FALSE(hidden.readable);
    EXPECT_FALSE(hidden.value);

    const auto page = parseVisitPage(parseJson(R"({"total": 41, "page": 1, "page_size": 20, "results": [
        {"visit_id": 3, "created_at": "2026-01-01T09:00:00Z", "closed_at": "2026-01-01T10:00:00Z",
         "properties": []}]})"), 7);
    // The total is 41 although this page holds one visit, so it comes from the reply and not from
    // the length of results.
    EXPECT_EQ(page.total, 41);
    ASSERT_EQ(page.visits.size(), 1);
    EXPECT_EQ(page.visits[0].patientId, 7);
    EXPECT_TRUE(page.visits[0].closedAt);
}

TEST(ClinicalHttpResponseTest, HeadersAreFoundIgnoringCase)
{
    const auto r = reply(200, std::nullopt, {{QStringLiteral("ETag"), QStringLiteral("\"v1\"")}});
    EXPECT_EQ(r.header(u"etag"), QStringLiteral("\"v1\""));
    EXPECT_FALSE(r.header(u"x-none"));
    EXPECT_EQ(QString::fromUtf8(ClinicalSyncException(QStringLiteral("blueprint: unexpected status"), 201).what()),
              QStringLiteral("ClinicalSyncException(201): blueprint: unexpected status"));
    EXPECT_EQ(ClinicalEndpoints::patientVisits(3, 44), QStringLiteral("/3/sync/patients/44/visits/?page=1&page_size=20"));
    EXPECT_EQ(ClinicalEndpoints::dataEntryEvents(3, 44), QStringLiteral("/3/patients/44/data-entry-events/"));
}

// The replies are plain members that the GET handler reads at each request, so a test can swap one
// after construction and the next request gets the new one. The handler ignores the clinic id, so
// every clinic gets the same answers.
class ClinicalSyncTest : public StoreFixture {
protected:
    ClinicalSyncTest()
    {
        http.onGet = [this](const QString& path, const ScriptedHttp::Headers&) {
            if (path.endsWith(QLatin1String("/sync/blueprint/")))
                return blueprintReply;
            if (path.endsWith(QLatin1String("/sync/patients/")))
                return workingSetReply;
            if (path.endsWith(QLatin1String("/sync/visits/")))
                return reply(200, parseJson(R"({"generated_at": "2026-01-01T09:00:00Z", "visits": [
                    {"patient_id": 5, "visit_id": 50, "created_at": "2026-01-01T08:00:00Z", "properties": []}]})"));
            if (path.contains(QLatin1String("/visits/?")))
                return reply(200, parseJson(R"({"total": 1, "page": 1, "page_size": 20, "results": [
                    {"visit_id": 60, "created_at": "2026-01-01T08:00:00Z", "closed_at": null, "properties": []}]})"));
            // What is left is the path of a single patient, such as /1/sync/patients/6/: it does
            // not end in /sync/patients/ and has no /visits/? in it.
            return patientReply;
        };
    }

    QStringList requested() const { return http.getPaths; }

    // Members are built in this order and destroyed in reverse: the store needs the open database,
    // and sync needs the HTTP port, the store and the clock, so each must stay above what uses it.
    std::unique_ptr<SnapshotDatabase> db = openClinicalSnapshot(platform);
    SnapshotStore store{*db};
    orv::test::VirtualTime time;
    ScriptedHttp http;
    ClinicalSync sync{http, store, time};
    ClinicalHttpResponse blueprintReply =
        reply(200, Json{{"stages", Json::array({stageJson("examination", {{"weight_v1", 1}})})}},
              {{QStringLiteral("ETag"), QStringLiteral("\"v1\"")}});
    ClinicalHttpResponse workingSetReply = reply(200, parseJson(R"({"generated_at": "2026-01-01T09:00:00Z",
        "patients": [{"patient_id": 5, "properties": []}]})"));
    ClinicalHttpResponse patientReply = reply(200, parseJson(R"({"patient_id": 6, "properties": []})"));
};

TEST_F(ClinicalSyncTest, BlueprintIsFetchedConditionallyOnceATagIsStored)
{
    awaitOrThrow(sync.refreshBlueprint(1));
    EXPECT_TRUE(http.getHeaders[0].isEmpty());
    EXPECT_EQ(awaitOrThrow(store.cacheState(1)).blueprintEtag, QStringLiteral("\"v1\""));

    // Time moves on so that the fetch time checked below can only have come from the 304, not from
    // the first fetch.
    time.advance(std::chrono::minutes(5));
    // This reply brings no tag: it renews the fetch time and must leave the stored tag alone.
    blueprintReply = reply(304);
    awaitOrThrow(sync.refreshBlueprint(1));
    ASSERT_EQ(http.getHeaders[1].size(), 1);
    EXPECT_EQ(http.getHeaders[1][0],
              std::make_pair(QStringLiteral("If-None-Match"), QStringLiteral("\"v1\"")));
    const auto cache = awaitOrThrow(store.cacheState(1));
    EXPECT_EQ(cache.blueprintFetchedAt, time.now());
    EXPECT_EQ(cache.blueprintEtag, QStringLiteral("\"v1\""));

    // A reply without a tag forgets it: the next request is unconditional.
    blueprintReply = reply(200, Json{{"stages", Json::array()}});
    // This third request still has a stored tag to offer; its untagged reply clears it, and the
    // fourth, at index 3, shows the effect.
    awaitOrThrow(sync.refreshBlueprint(1));
    awaitOrThrow(sync.refreshBlueprint(1));
    EXPECT_TRUE(http.getHeaders[3].isEmpty());
}

TEST_F(ClinicalSyncTest, OnlyStatus200PassesASyncStep)
{
    // 201 is a success code too, but the step takes 200 and, for a blueprint, 304. The body is
    // well formed, so only the status can cause the refusal.
    blueprintReply = reply(201, Json{{"stages", Json::array()}});
    try {
        awaitOrThrow(sync.refreshBlueprint(1));
        FAIL() << "accepted 201";
    } catch (const ClinicalSyncException& e) {
        EXPECT_EQ(e.status(), 201);
        EXPECT_EQ(e.message(), QStringLiteral("blueprint: unexpected status"));
    }
    EXPECT_FALSE(awaitOrThrow(store.cacheState(1)).blueprintFetchedAt);
}

TEST_F(ClinicalSyncTest, ClinicRefreshRunsItsStepsInOrderAndStopsAtTheFirstFailure)
{
    awaitOrThrow(sync.refreshClinic(1));
    EXPECT_EQ(requested(), (QStringList{QStringLiteral("/1/sync/blueprint/"), QStringLiteral("/1/sync/patients/"),
                                        QStringLiteral("/1/sync/visits/")}));
    EXPECT_EQ(awaitOrThrow(store.workingSetPatientIds(1)), QList<qint64>{5});

    http.getPaths.clear();
    workingSetReply = reply(500);
    EXPECT_THROW(awaitOrThrow(sync.refreshClinic(1)), ClinicalSyncException);
    // The visits are not asked for once the working set fails, and the working set stored by the
    // first run stays in place.
    EXPECT_EQ(requested(), (QStringList{QStringLiteral("/1/sync/blueprint/"), QStringLiteral("/1/sync/patients/")}));
    EXPECT_EQ(awaitOrThrow(store.workingSetPatientIds(1)), QList<qint64>{5});
}

TEST_F(ClinicalSyncTest, ConcurrentRefreshesOfOneClinicShareOneRunAndItsError)
{
    blueprintReply = reply(503);
    // The replies are held back so that the first run is still open when the later calls arrive.
    // Without this it could end before the second begins, and nothing would be shared.
    http.hold();
    auto first = sync.refreshClinic(1);
    auto second = sync.refreshClinic(1);
    auto other = sync.refreshClinic(2);
    http.release();
    EXPECT_THROW(awaitOrThrow(std::move(first)), ClinicalSyncException);
    EXPECT_THROW(awaitOrThrow(std::move(second)), ClinicalSyncException);
    EXPECT_THROW(awaitOrThrow(std::move(other)), ClinicalSyncException);
    EXPECT_EQ(http.getPaths.count(QStringLiteral("/1/sync/blueprint/")), 1);
    EXPECT_EQ(http.getPaths.count(QStringLiteral("/2/sync/blueprint/")), 1);

    // Once it ended, the next call starts afresh.
    blueprintReply = reply(200, Json{{"stages", Json::array()}});
    awaitOrThrow(sync.refreshClinic(1));
    EXPECT_EQ(http.getPaths.count(QStringLiteral("/1/sync/blueprint/")), 2);
}

TEST_F(ClinicalSyncTest, PatientIsFetchedWithItsHistoryOnlyWhenMissingOrStale)
{
    awaitOrThrow(sync.ensurePatientFresh(1, 6));
    EXPECT_EQ(requested(), (QStringList{QStringLiteral("/1/sync/patients/6/"),
                                        QStringLiteral("/1/sync/patients/6/visits/?page=1&page_size=20")}));
    ASSERT_TRUE(awaitOrThrow(store.patientStatus(1, 6)));

    awaitOrThrow(sync.ensurePatientFresh(1, 6));
    EXPECT_EQ(requested().size(), 2);

    // The clock stands still in this test, so the mark alone makes the patient stale; the refetch
    // clears it again.
    awaitOrThrow(store.markPatientStale(1, 6));
    awaitOrThrow(sync.ensurePatientFresh(1, 6));
    EXPECT_EQ(requested().size(), 4);
    EXPECT_FALSE(awaitOrThrow(store.patientStatus(1, 6))->stale);
}

TEST_F(ClinicalSyncTest, AFailedHistoryPageLeavesThePatientSaved)
{
    // The history reply has a total but lacks the other fields of a page, so its parsing fails
    // after the patient reply was good.
    http.onGet = [this](const QString& path, const ScriptedHttp::Headers&) {
        return path.contains(QLatin1String("/visits/")) ? reply(200, Json{{"total", 1}}) : patientReply;
    };
    EXPECT_THROW(awaitOrThrow(sync.refreshPatient(1, 6)), ClinicalFormatError);
    // The patient is stored before the history is handled, so the error from the second half does
    // not undo the first.
    EXPECT_TRUE(awaitOrThrow(store.patientStatus(1, 6)));
}

} // namespace
} // namespace orv::clinical::test
