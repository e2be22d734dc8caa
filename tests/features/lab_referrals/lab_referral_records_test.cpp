/*
 * Checks how JSON from the service becomes referral, lab and test records, and how a drafted
 * referral becomes request JSON. Reading has two stages: a model's fromJson takes a JsonView and
 * throws JsonFormatError when a key has the wrong shape, then a mapper turns the model into the
 * record the app uses. The referral tests share one valid sample, which they read as it is or edit
 * key by key before reading. The request tests compare dumped text, so key order and left-out keys
 * count as much as values. No network or repository object is needed, since the body builders are
 * called on their classes.
 */
#include "features/lab_referrals/data/mappers/lab_mapper.h"
#include "features/lab_referrals/data/mappers/lab_referral_mapper.h"
#include "features/lab_referrals/data/repositories/lab_referral_repository_impl.h"

#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <functional>

namespace orv {
namespace {

using namespace Qt::StringLiterals;

// Parses a fresh object on each call, so a test may edit its copy without touching another test's.
// It must stay valid as it stands: the tables below change one key and blame the result on that
// key. The second line item leaves out "notes" and has a null lab_test to cover both forms of an
// absent value.
Json referralJson()
{
    // The j delimiter is needed because "Ferritin (serum)" contains a closing bracket followed by
    // a quote, which would end a plain raw string there.
    return Json::parse(R"j({
        "id": 7, "lab_id": 3, "lab_name": "Central Lab", "patient_id": 1101, "visit_id": 11010,
        "urgency": "urgent", "notes": "Fasting", "status": "results_added", "token": "tok",
        "expires_at": "2025-04-05T10:00:00Z", "created_at": "2025-03-05T10:00:00.123456789+0300",
        "line_items": [{"id": 1, "lab_test": 501, "test_name": "CBC", "test_name_override": null, "notes": null},
                       {"id": 2, "lab_test": null, "test_name": "Ferritin", "test_name_override": "Ferritin (serum)"}],
        "lab_notes": [{"id": 4, "content": "Normal range", "created_at": "2025-03-06T08:00:00Z"}],
        "lab_attachments": [{"id": 9, "file_name": "cbc.pdf", "storage_key": "k", "created_at": "2025-03-06T08:00:00Z"}]
    })j");
}

// Runs both stages in one go. A JsonFormatError from the first is not caught here, so it fails the
// calling test.
LabReferral read(const Json& json) { return LabReferralModelMapper::toEntity(LabReferralModel::fromJson(JsonView(json))); }

TEST(LabReferralRecordsTest, AFullReferralReadsIntoTheRecord)
{
    const LabReferral r = read(referralJson());
    EXPECT_EQ(r.id, 7);
    EXPECT_EQ(r.labName, u"Central Lab"_s);
    EXPECT_EQ(r.visitId, 11010);
    EXPECT_EQ(r.urgency, LabReferralUrgency::urgent);
    EXPECT_EQ(r.status, LabReferralStatus::resultsAdded);
    // 10:00 at +0300 is 07:00 UTC. The fraction .123456789 comes out as 123 ms, because QTime
    // holds nothing finer than milliseconds.
    EXPECT_EQ(r.createdAt, QDateTime(QDate(2025, 3, 5), QTime(7, 0, 0, 123), Qt::UTC));
    // A fatal check, since the lines below index into the list.
    ASSERT_EQ(r.lineItems.size(), 2);
    EXPECT_EQ(r.lineItems[0].labTestId, 501);
    EXPECT_EQ(r.lineItems[1].labTestId, std::nullopt);
    EXPECT_EQ(r.lineItems[1].testNameOverride, u"Ferritin (serum)"_s);
    ASSERT_EQ(r.labNotes.size(), 1);
    EXPECT_EQ(r.labAttachments[0].fileName, u"cbc.pdf"_s);
    EXPECT_TRUE(r.hasResults());
    EXPECT_TRUE(r.canRevoke());
}

TEST(LabReferralRecordsTest, StatusAndUrgencyMapsAreExact)
{
    // Matching is exact and case-sensitive. "results_added" is the wire word, while the
    // enumerator's own spelling "resultsAdded" gives unknown, as does empty text.
    const std::pair<const char*, LabReferralStatus> statuses[] = {
        {"sent", LabReferralStatus::sent},          {"viewed", LabReferralStatus::viewed},
        {"results_added", LabReferralStatus::resultsAdded}, {"revoked", LabReferralStatus::revoked},
        {"expired", LabReferralStatus::expired},    {"", LabReferralStatus::unknown},
        {"VIEWED", LabReferralStatus::unknown},     {"Results_Added", LabReferralStatus::unknown},
        {"resultsAdded", LabReferralStatus::unknown}, {"cancelled", LabReferralStatus::unknown},
    };
    for (const auto& [wire, status] : statuses)
        EXPECT_EQ(labReferralStatusFromApi(QString::fromLatin1(wire)), status) << wire;

    // The same rule holds for urgency: "low" matches, "Low" does not, and unmatched text gives
    // unknown instead of an error.
    const std::pair<const char*, LabReferralUrgency> urgencies[] = {
        {"low", LabReferralUrgency::low},    {"normal", LabReferralUrgency::normal},
        {"urgent", LabReferralUrgency::urgent}, {"URGENT", LabReferralUrgency::unknown},
        {"Low", LabReferralUrgency::unknown}, {"", LabReferralUrgency::unknown},
    };
    for (const auto& [wire, urgency] : urgencies)
        EXPECT_EQ(labReferralUrgencyFromApi(QString::fromLatin1(wire)), urgency) << wire;

    // The record keeps an unknown value's own text, and only then.
    Json odd = referralJson();
    // Unknown words must not make the read fail, so a new status on the service side still yields
    // a usable record. A value of the wrong JSON type is different: the table of cases further
    // down has urgency as a number refused.
    odd["urgency"] = "URGENT";
    odd["status"] = "on_hold";
    const LabReferral r = read(odd);
    EXPECT_EQ(r.urgency, LabReferralUrgency::unknown);
    EXPECT_EQ(r.urgencyAsSent, u"URGENT"_s);
    EXPECT_EQ(r.status, LabReferralStatus::unknown);
    EXPECT_EQ(r.statusAsSent, u"on_hold"_s);
    EXPECT_TRUE(r.canRevoke()) << "the service decides";
    const LabReferral known = read(referralJson());
    // For known words the text stays empty. Comparing with QString() does not tell a null string
    // from an empty one.
    EXPECT_EQ(known.urgencyAsSent, QString());
    EXPECT_EQ(known.statusAsSent, QString());
}

TEST(LabReferralRecordsTest, DerivedFlagsFollowResultsAndStatus)
{
    // Built by hand instead of read, so the note and attachment lists start empty and the status
    // is the single thing set.
    LabReferral r;
    r.status = LabReferralStatus::resultsAdded;
    EXPECT_FALSE(r.hasResults()) << "the status plays no part";
    // One note is enough for hasResults(), with the attachments still empty.
    r.labNotes.append(LabNote{u"ok"_s, {}});
    EXPECT_TRUE(r.hasResults());
    // Revoked and expired are the two states that block a revoke. Unknown is absent here because
    // the test above already expects it to be revocable.
    const std::pair<LabReferralStatus, bool> revocable[] = {
        {LabReferralStatus::sent, true},     {LabReferralStatus::viewed, true},
        {LabReferralStatus::resultsAdded, true}, {LabReferralStatus::revoked, false},
        {LabReferralStatus::expired, false},
    };
    for (const auto& [status, can] : revocable) {
        r.status = status;
        EXPECT_EQ(r.canRevoke(), can) << int(status);
    }
}

// Each row changes one key of a valid referral; `ok` says whether it still reads.
TEST(LabReferralRecordsTest, RequiredOptionalAndNullKeysAsTabled)
{
    // `change` edits the sample in place, and `what` names the row when its check fails.
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        bool ok;
    };
    // For optional keys null and missing both pass, but a present value of the wrong type is still
    // refused, as with visit_id "11010". An id must be a JSON integer: the text "7" and the float
    // 7.0 both fail. A fault inside a nested line, note or file fails the whole referral instead
    // of dropping that element. A time without a zone or seconds passes, while month 13 does not.
    const Case cases[] = {
        {"id as text", [](Json& j) { j["id"] = "7"; }, false},
        {"id as float", [](Json& j) { j["id"] = 7.0; }, false},
        {"lab_id missing", [](Json& j) { j.erase("lab_id"); }, false},
        {"patient_id null", [](Json& j) { j["patient_id"] = nullptr; }, false},
        {"token missing", [](Json& j) { j.erase("token"); }, false},
        {"status missing", [](Json& j) { j.erase("status"); }, false},
        {"urgency as number", [](Json& j) { j["urgency"] = 1; }, false},
        {"lab_name null", [](Json& j) { j["lab_name"] = nullptr; }, true},
        {"lab_name missing", [](Json& j) { j.erase("lab_name"); }, true},
        {"visit_id null", [](Json& j) { j["visit_id"] = nullptr; }, true},
        {"visit_id as text", [](Json& j) { j["visit_id"] = "11010"; }, false},
        {"notes missing", [](Json& j) { j.erase("notes"); }, true},
        {"line_items null", [](Json& j) { j["line_items"] = nullptr; }, true},
        {"lab_notes missing", [](Json& j) { j.erase("lab_notes"); }, true},
        {"lab_attachments as object", [](Json& j) { j["lab_attachments"] = Json::object(); }, false},
        {"a line without test_name", [](Json& j) { j["line_items"][0].erase("test_name"); }, false},
        {"a line's lab_test as text", [](Json& j) { j["line_items"][0]["lab_test"] = "501"; }, false},
        {"a note without created_at", [](Json& j) { j["lab_notes"][0].erase("created_at"); }, false},
        {"a file without storage_key", [](Json& j) { j["lab_attachments"][0].erase("storage_key"); }, false},
        {"a file's created_at unparsable", [](Json& j) { j["lab_attachments"][0]["created_at"] = "yesterday"; }, false},
        {"month 13", [](Json& j) { j["expires_at"] = "2025-13-01T10:00:00Z"; }, false},
        {"a zone-less time", [](Json& j) { j["expires_at"] = "2025-03-05T10:00"; }, true},
        {"created_at as number", [](Json& j) { j["created_at"] = 1741168800; }, false},
    };
    for (const Case& c : cases) {
        // Built anew per row, so changes never pile up from one row to the next.
        Json json = referralJson();
        c.change(json);
        bool read = true;
        // JsonFormatError alone counts as a refusal. Another exception type would leave the loop
        // and fail the test instead of passing for an expected "no".
        try {
            LabReferralModel::fromJson(JsonView(json));
        } catch (const JsonFormatError&) {
            read = false;
        }
        EXPECT_EQ(read, c.ok) << c.what;
    }
    // The root itself must be an object: an empty array, a text and null are all refused.
    for (const Json& notAnObject : {Json::array(), Json("x"), Json()})
        EXPECT_THROW(LabReferralModel::fromJson(JsonView(notAnObject)), JsonFormatError);
}

TEST(LabReferralRecordsTest, LabsAndTestsReadTheirOwnKeys)
{
    // A null phone is accepted and reads as empty text, whereas a missing name or a numeric phone
    // throws.
    const LabModel lab = LabModel::fromJson(JsonView(Json{{"id", 3}, {"name", "Central"}, {"phone", nullptr}}));
    EXPECT_EQ(lab.phone, QString());
    EXPECT_EQ(LabModelMapper::toEntity(lab).name, u"Central"_s);
    EXPECT_THROW(LabModel::fromJson(JsonView(Json{{"id", 3}})), JsonFormatError);
    EXPECT_THROW(LabModel::fromJson(JsonView(Json{{"id", 3}, {"name", "x"}, {"phone", 7}})), JsonFormatError);

    // A missing code stays nullopt instead of turning into empty text, unlike a lab's phone.
    EXPECT_EQ(LabTestModel::fromJson(JsonView(Json{{"id", 5}, {"name", "CBC"}})).code, std::nullopt);
    EXPECT_EQ(LabTestModel::fromJson(JsonView(Json{{"id", 5}, {"name", "CBC"}, {"code", "CBC1"}})).code, u"CBC1"_s);
    EXPECT_THROW(LabTestModel::fromJson(JsonView(Json{{"id", "5"}, {"name", "CBC"}})), JsonFormatError);
}

// The local zone must differ from UTC here. On a machine set to UTC, a wrong local reading and the
// right one would give the same instant.
TEST(LabReferralRecordsTest, AZonelessServiceTimeIsUtcLikeEveryOther)
{
    // In Baghdad a zone-less "22:30" read as local time would be 19:30 UTC.
    const test::ScopedTimeZone zone("Asia/Baghdad");
    Json json = referralJson();
    // Covers both times of the referral and one inside a nested note, which is read by a different
    // model. Read as local time, the note's 08:00 would come out as 05:00 UTC.
    json["created_at"] = "2025-03-05T22:30:00";
    json["expires_at"] = "2025-04-04T22:30:00";
    json["lab_notes"][0]["created_at"] = "2025-03-06T08:00:00";
    const LabReferral r = read(json);
    EXPECT_EQ(r.createdAt.toUTC(), QDateTime(QDate(2025, 3, 5), QTime(22, 30), Qt::UTC));
    EXPECT_EQ(r.expiresAt.toUTC(), QDateTime(QDate(2025, 4, 4), QTime(22, 30), Qt::UTC));
    EXPECT_EQ(r.labNotes[0].createdAt.toUTC(), QDateTime(QDate(2025, 3, 6), QTime(8, 0), Qt::UTC));
}

TEST(LabReferralRecordsTest, RequestFormsKeepTheirKeysAndOrder)
{
    // Fills the line item by position: catalogue id, name, override, notes.
    const auto line = [](std::optional<qint64> id, const char* name, std::optional<QString> override,
                         std::optional<QString> notes) {
        return LabReferralLineItem{id, QString::fromUtf8(name), std::move(override), std::move(notes)};
    };
    // A catalogue id wins: with id 7 neither the name nor the override "Blood count" is sent.
    // Without an id the override goes out, or the plain name when there is none. Notes are
    // trimmed, and notes of blanks alone leave the key out.
    const std::pair<LabReferralLineItem, const char*> lines[] = {
        {line(std::nullopt, "Ferritin", std::nullopt, std::nullopt), R"({"test_name_override":"Ferritin"})"},
        {line(7, "CBC", u"Blood count"_s, std::nullopt), R"({"lab_test_id":7})"},
        {line(std::nullopt, "Ferritin", u"Serum ferritin"_s, u"  "_s), R"({"test_name_override":"Serum ferritin"})"},
        {line(7, "CBC", std::nullopt, u"  morning sample \n"_s), R"({"lab_test_id":7,"notes":"morning sample"})"},
    };
    for (const auto& [l, expected] : lines)
        EXPECT_EQ(LabReferralLineItemRequest::toRequestJson(l).dump(), expected);

    EXPECT_EQ(LabReferralLineItem::fromCatalogue(LabTest{5, u"CBC"_s, u"C1"_s}).labTestId, 5);

    const QList<LabReferralLineItem> draft = {line(7, "CBC", std::nullopt, std::nullopt)};
    // Blank notes and an absent visit drop their keys instead of sending null or empty text. With
    // both given, visit_id sits after patient_id, and notes sit between urgency and line_items.
    EXPECT_EQ(LabReferralRepositoryImpl::referralBody(3, draft, u"   "_s, 1101, LabReferralUrgency::low, std::nullopt)
                  .dump(),
              R"({"lab_id":3,"patient_id":1101,"urgency":"low","line_items":[{"lab_test_id":7}]})");
    EXPECT_EQ(LabReferralRepositoryImpl::referralBody(3, draft, u" Fasting "_s, 1101, LabReferralUrgency::urgent, 11010)
                  .dump(),
              R"({"lab_id":3,"patient_id":1101,"visit_id":11010,"urgency":"urgent","notes":"Fasting","line_items":[{"lab_test_id":7}]})");
}

} // namespace
} // namespace orv
