/*
 * Runs JSON text through the wire models' fromJson, then through the mappers, and checks the
 * entities that come out. The strict checks see whether a JsonFormatError stops an answer on that
 * path; the tolerant ones see which unreadable or absent members fall back to an empty value
 * instead. The last test starts from mapped entities and checks how copyWith replaces given
 * members and keeps the others, and how a page decides that it is the last. The tests share no
 * state beyond the small helpers and one sample visit.
 */
#include "features/patients/domain/wire/patient_mappers.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

Json parse(const std::string& text) { return Json::parse(text); }

// "ok" when the answer reads and maps, else "invalid" (what the repository
// reports as "invalid_response").
template <typename Model, typename Map>
std::string outcome(const char* json, Map map)
{
    // Reading and mapping both run inside the try, so a refusal by either stage counts as
    // "invalid". An exception of another type passes through and fails the test, so it can't be
    // mistaken for a refusal.
    try {
        const Json value = parse(json);
        (void)map(Model::fromJson(JsonView(value)));
        return "ok";
    } catch (const JsonFormatError&) {
        return "invalid";
    }
}

// Has no catch, unlike outcome: a file that can't be read ends the calling test with the
// exception. Use it for input that is expected to map.
PatientFullProfile profile(const Json& json)
{
    return PatientFullProfileModelMapper::toEntity(PatientFullProfileModel::fromJson(JsonView(json)));
}

// QDateTime compares instants, so an entity's time may carry another offset and still equal the
// value built here.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC); }

// Must stay one complete object: it is parsed alone and also spliced between the brackets of a
// "visits" list. Its created_at has no zone, and its title, notes and closing time are absent, so
// a test can set those itself.
const char* const kVisit = R"({"id": 70, "patient": 5, "clinic": 11, "created_by": 101, "created_at": "2025-03-01T08:30:00"})";

} // namespace

TEST(PatientModels, WholeAnswersFailOnAWrongTypeAndDefaultOnlyMissingOrNull)
{
    const auto row = [](const char* json) { return outcome<PatientModel>(json, &PatientModelMapper::toProfileEntity); };
    // A null age passes, as does the absent gender; the refusals below come from a wrong type or a
    // missing required member.
    EXPECT_EQ(row(R"({"id": 1, "full_name": "A", "phone": "+964", "age": null})"), "ok");
    // The value is whole but written as a decimal number, and the reader refuses it rather than
    // converting 34.0 to 34.
    EXPECT_EQ(row(R"({"id": 1, "full_name": "A", "phone": "+964", "age": 34.0})"), "invalid");
    EXPECT_EQ(row(R"({"id": 1, "full_name": "A"})"), "invalid") << "a row needs its phone";
    // Digits inside a string are not converted to a number either.
    EXPECT_EQ(row(R"({"id": "1", "full_name": "A", "phone": "+964"})"), "invalid");
    EXPECT_EQ(row(R"({"id": 1, "full_name": "A", "phone": "+964", "gender": 1})"), "invalid");

    // The full file goes through its own model, with other required members than a row: the
    // accepted answer below has a clinic and no phone.
    const auto file = [](const char* json) {
        return outcome<PatientFullProfileModel>(json, &PatientFullProfileModelMapper::toEntity);
    };
    EXPECT_EQ(file(R"({"id": 1, "full_name": "A", "clinic": 11})"), "ok");
    // One element that is not an object refuses the whole file; the reader does not skip it and
    // keep the rest.
    EXPECT_EQ(file(R"({"id": 1, "full_name": "A", "clinic": 11, "visits": [7]})"), "invalid");
    // The visit's created_at is required, so unreadable text there is an error. An unreadable
    // closed_at is tolerated, as a later test shows.
    EXPECT_EQ(file(R"({"id": 1, "full_name": "A", "clinic": 11, "visits": [{"id": 70, "patient": 5, "clinic": 11,
                      "created_by": 101, "created_at": "yesterday"}]})"), "invalid");
    // Here the visit itself is complete and the fault sits one level deeper, in its notes, where a
    // plain string stands in place of an object. The refusal still reaches the top.
    EXPECT_EQ(file(R"({"id": 1, "full_name": "A", "clinic": 11, "visits": [{"id": 70, "patient": 5, "clinic": 11,
                      "created_by": 101, "created_at": "2025-03-01T08:30:00", "notes": ["text"]}]})"), "invalid");
    // The list mixes a number with a string: the valid 70 does not save the referral, nor the file
    // around it.
    EXPECT_EQ(file(R"({"id": 1, "full_name": "A", "clinic": 11, "referrals": [{"id": 3, "contact_id": 4,
                      "patient_id": 1, "created_at": "2025-03-01T08:30:00Z", "shared_visits": [70, "71"]}]})"), "invalid");

    // Null lists become empty lists and the missing phone becomes an empty string, so users of the
    // entity need no separate case for them.
    const Json bare = parse(R"({"id": 1, "full_name": "A", "clinic": 11, "visits": null, "referrals": null})");
    const PatientFullProfile p = profile(bare);
    EXPECT_EQ(p.phone, QString());
    EXPECT_TRUE(p.visits.isEmpty());
    EXPECT_TRUE(p.referrals.isEmpty());

    // The two attachment kinds treat an absent type differently: a patient attachment has an
    // optional that stays unset, a visit attachment has a plain string that stays empty.
    const Json docs = parse(R"({"id": 9, "uuid": "u", "created_at": "2025-03-01T08:30:00Z", "mime_type": null})");
    EXPECT_FALSE(PatientAttachmentModelMapper::toEntity(PatientAttachmentModel::fromJson(JsonView(docs))).mimeType);
    const Json file2 = parse(R"({"id": 9, "visit": 70, "uploaded_by": 1, "created_at": "2025-03-01T08:30:00Z"})");
    EXPECT_EQ(VisitAttachmentModelMapper::toEntity(VisitAttachmentModel::fromJson(JsonView(file2))).mimeType, QString());
}

TEST(PatientModels, AGenderTheServiceDidNotStateStaysUnknownInBothReaders)
{
    // The expected text equals the sent text, capital letter included: "Female" is not folded to
    // "female", and "other" is not replaced.
    struct Case {
        const char* member; // the "gender" member as it comes, or nothing
        const char* gender;
    } cases[] = {
        {"", ""},
        {R"(, "gender": null)", ""},
        {R"(, "gender": "")", ""},
        {R"(, "gender": "other")", "other"},
        {R"(, "gender": "Female")", "Female"},
        {R"(, "gender": "female")", "female"},
        {R"(, "gender": "male")", "male"},
    };
    for (const auto& c : cases) {
        // The member is spliced in before the closing brace, so it has to bring its own leading
        // comma; the empty case adds nothing and the object stays valid.
        const Json row = parse(std::string(R"({"id": 1, "full_name": "A", "phone": "+964")") + c.member + "}");
        const PatientModel model = PatientModel::fromJson(JsonView(row));
        // A null QString equals an empty one, so a missing, a null and an empty gender all meet
        // the same expectation here. The row model is mapped twice because its two mapper methods
        // give separate entities.
        EXPECT_EQ(PatientModelMapper::toEntity(model).gender, QLatin1String(c.gender)) << c.member;
        EXPECT_EQ(PatientModelMapper::toProfileEntity(model).gender, QLatin1String(c.gender)) << c.member;
        const Json file = parse(std::string(R"({"id": 1, "full_name": "A", "clinic": 11)") + c.member + "}");
        EXPECT_EQ(profile(file).gender, QLatin1String(c.gender)) << c.member;
    }
}

TEST(PatientModels, EveryTimeOfThePatientFileIsAServiceTimeAndOptionalOnesTolerateGarbage)
{
    {
        // A row's last visit is a service time like any other: zone-less is UTC.
        const test::ScopedTimeZone baghdad("Asia/Baghdad");
        const Json row = parse(R"({"id": 1, "full_name": "A", "phone": "+964",
                                   "last_visit_at": "2025-03-01T08:30:00", "date_of_birth": "1990-04-02"})");
        const PatientProfile listed = PatientModelMapper::toProfileEntity(PatientModel::fromJson(JsonView(row)));
        // Baghdad is three hours ahead of UTC. Had the text been taken as local time, 08:30 would
        // have become 05:30 UTC, so this comparison tells the two readings apart.
        EXPECT_EQ(listed.lastVisitAt, utc(2025, 3, 1, 8, 30));
        ASSERT_TRUE(listed.dateOfBirth);
        // Compares the calendar day instead of the instant, since a conversion between zones could
        // move a midnight onto the neighbouring day.
        EXPECT_EQ(listed.dateOfBirth->date(), QDate(1990, 4, 2)) << "the day of birth is the day sent";
        // A birth date in another notation leaves the date unset and the row still maps, unlike a
        // wrong JSON type, which would refuse it.
        const Json unreadable = parse(R"({"id": 1, "full_name": "A", "phone": "+964", "date_of_birth": "02/04/1990"})");
        EXPECT_FALSE(PatientModelMapper::toProfileEntity(PatientModel::fromJson(JsonView(unreadable))).dateOfBirth);
    }

    const Json visit = parse(R"({"id": 70, "patient": 5, "clinic": 11, "created_by": 101, "created_at": "2025-03-01T08:30:00",
                                 "closed_at": "soon", "title_overridden_at": "2025-03-01T09:00:00+03:00"})");
    const Visit v = VisitModelMapper::toEntity(VisitModel::fromJson(JsonView(visit)));
    EXPECT_EQ(v.createdAt, utc(2025, 3, 1, 8, 30));
    EXPECT_FALSE(v.closedAt) << "a closing time that is not a time reads as an open visit";
    // An explicit offset is honoured: 09:00 at +03:00 is 06:00 UTC.
    EXPECT_EQ(v.titleOverriddenAt, utc(2025, 3, 1, 6, 0));
}

TEST(PatientModels, ReferralsReadStatesUrgenciesAndRepliesAsTheCardsNeedThem)
{
    // The extra text is placed before the closing brace and needs its leading comma, or must be
    // empty. Nothing is caught, so a refusal reaches the caller, which the last check of this test
    // relies on.
    const auto read = [](const std::string& extra) {
        const Json j = Json::parse(R"({"id": 3, "contact_id": 4, "patient_id": 1, "created_at": "2025-03-01T08:30:00Z")"
                                   + extra + "}");
        return ReferralModelMapper::toEntity(ReferralModel::fromJson(JsonView(j)));
    };
    // Matching is exact: "in_progress" is known while "IN_PROGRESS" is not. Of the known states,
    // the first four can be revoked and the three finished ones cannot; an unknown one can.
    struct StateCase {
        const char* wire;
        ReferralState state;
        bool canRevoke;
    } states[] = {
        {"sent", ReferralState::sent, true},           {"opened", ReferralState::opened, true},
        {"active", ReferralState::active, true},       {"in_progress", ReferralState::inProgress, true},
        {"declined", ReferralState::declined, false},  {"revoked", ReferralState::revoked, false},
        {"expired", ReferralState::expired, false},
        // Not known: kept as sent, never read as a state it is not; the
        // service decides whether it can still be cancelled.
        {"IN_PROGRESS", ReferralState::unknown, true}, {"archived", ReferralState::unknown, true},
        {"", ReferralState::unknown, true},
    };
    for (const auto& c : states) {
        const Referral r = read(std::string(R"(, "state": ")") + c.wire + "\"");
        EXPECT_EQ(r.state, c.state) << c.wire;
        // The sent text is kept just for a state that was not recognised; for a known one it stays
        // empty, so "archived" is kept and "sent" is not.
        EXPECT_EQ(r.stateAsSent, c.state == ReferralState::unknown ? QString::fromLatin1(c.wire) : QString()) << c.wire;
        EXPECT_EQ(r.canRevoke(), c.canRevoke) << c.wire;
    }
    // Urgency follows the same rule as the state: an exact match or unknown, with the unknown text
    // kept. A missing urgency is not taken as normal.
    struct UrgencyCase {
        const char* member; // as it comes, or nothing
        ReferralUrgency urgency;
        const char* asSent;
    } urgencies[] = {
        {R"(, "urgency": "urgent")", ReferralUrgency::urgent, ""},
        {R"(, "urgency": "normal")", ReferralUrgency::normal, ""},
        {R"(, "urgency": "low")", ReferralUrgency::low, ""},
        {R"(, "urgency": "URGENT")", ReferralUrgency::unknown, "URGENT"},
        {R"(, "urgency": "Urgent")", ReferralUrgency::unknown, "Urgent"},
        {R"(, "urgency": "")", ReferralUrgency::unknown, ""},
        {R"(, "urgency": null)", ReferralUrgency::unknown, ""},
        {"", ReferralUrgency::unknown, ""},
    };
    for (const auto& c : urgencies) {
        const Referral r = read(c.member);
        EXPECT_EQ(r.urgency, c.urgency) << c.member;
        EXPECT_EQ(r.urgencyAsSent, QLatin1String(c.asSent)) << c.member;
    }
    // An absent or null state ends as unknown, like the empty string in the table above.
    EXPECT_EQ(read("").state, ReferralState::unknown);
    EXPECT_EQ(read(R"(, "state": null)").state, ReferralState::unknown);

    EXPECT_FALSE(read("").hasResults());
    // Either kind of reply is enough: one note here, one attachment below. The attachment counts
    // even though its time can't be read.
    EXPECT_TRUE(read(R"(, "notes": [{"id": 1, "created_at": "2025-03-02T10:00:00"}])").hasResults());
    EXPECT_TRUE(read(R"(, "attachments": [{"id": 1, "created_at": "x"}])").hasResults());

    const Referral full = read(R"(, "expires_at": "never", "shared_visits": [71, 70], "shared_attachments": [5],
                                   "snapshot_erased_at": "2025-03-05T00:00:00", "token": "t1")");
    EXPECT_FALSE(full.expiresAt);
    // The order sent is kept; 71 stays before 70.
    EXPECT_EQ(full.sharedVisits, (QList<qint64>{71, 70}));
    EXPECT_EQ(full.snapshotErasedAt, utc(2025, 3, 5, 0, 0));
    // A note's time is required, so the kind of text that was tolerated in an attachment refuses
    // the whole referral here.
    EXPECT_THROW(read(R"(, "notes": [{"id": 1, "created_at": "later"}])"), JsonFormatError);
}

TEST(PatientEntities, CopiesReplaceOnlyWhatIsGivenAndNeverReopenAVisit)
{
    const Json json = parse(kVisit);
    Visit v = VisitModelMapper::toEntity(VisitModel::fromJson(JsonView(json)));
    v.title = QStringLiteral("Check-up");
    v.titleOverriddenAt = utc(2025, 3, 1, 9, 0);
    v.closedAt = utc(2025, 3, 1, 10, 0);

    // These arguments are functions returning an optional, which separates "set this to nothing"
    // from "not given". An empty optional passed directly could not express both.
    const Visit cleared = v.copyWith({.title = [] { return std::optional<QString>(); },
                                      .titleOverriddenAt = [] { return std::optional<QDateTime>(); }});
    EXPECT_FALSE(cleared.title);
    EXPECT_FALSE(cleared.titleOverriddenAt);
    EXPECT_EQ(cleared.closedAt, v.closedAt) << "no argument keeps the closing time";

    // The notes are given as a plain list, which replaces the former one; the title, id and
    // creation time are not named and carry over.
    const Visit kept = v.copyWith({.notes = QList<VisitNote>{VisitNote{1, 2, QStringLiteral("n"), utc(2025, 3, 1, 9, 0)}}});
    EXPECT_EQ(kept.title, v.title);
    EXPECT_EQ(kept.notes.size(), 1);
    EXPECT_EQ(kept.id, 70);
    EXPECT_EQ(kept.createdAt, v.createdAt);

    const Json file = parse(R"({"id": 1, "full_name": "A", "clinic": 11, "visits": [)" + std::string(kVisit) + R"(],
        "referrals": [{"id": 3, "contact_id": 4, "patient_id": 1, "created_at": "2025-03-01T08:30:00Z"}]})");
    const PatientFullProfile p = profile(file);
    // Hands over the new visits alone: the one visit of the file is replaced by two, while the
    // referral and the clinic are kept.
    const PatientFullProfile replaced = p.copyWith({cleared, kept});
    EXPECT_EQ(replaced.visits.size(), 2);
    EXPECT_EQ(replaced.referrals.size(), 1);
    EXPECT_EQ(replaced.clinicId, 11);

    // The end is reached when page times page size covers the total: 2 × 20 = 40 covers 40 but not
    // 41. The row list is empty in both, so it plays no part in the answer.
    EXPECT_TRUE((PatientsPage{40, 2, 20, {}}.isLastPage()));
    EXPECT_FALSE((PatientsPage{41, 2, 20, {}}.isLastPage()));
}
