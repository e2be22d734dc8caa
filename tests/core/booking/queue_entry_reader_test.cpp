/*
 * Checks how queue entries and pages of entries sent as JSON are read, and which input is refused
 * with which error. The entry cases start from entryJson(), change a few keys and pass the result
 * to read(), which parses into the model and then maps that to the entity. Refusals are checked on
 * the parser alone, as that is the step expected to throw. Further tests cover the state texts,
 * the entity's input helpers, copyWith and the calendar-day comparison for reservations.
 */
#include "core/booking/queue_entry_model.h"
#include "core/booking/same_day.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace orv {
namespace {

// A valid entry with the optional keys filled in, so that a test can spoil one key and know that
// this key caused the outcome. It is parsed afresh on each call, so changes made by one case do
// not reach the next.
Json entryJson()
{
    return Json::parse(R"({"id": 812, "clinic": 11, "doctor": 501, "date": "2026-03-02", "booking_order": 4,
        "call_order": 6, "full_name": "Huda Salman", "phone": "+9647734445566", "age": 61, "gender": "female",
        "state": "waiting", "patient": 7001, "created_at": "2026-03-01T10:00:00Z",
        "arrived_at": "2026-03-02T08:31:00.250+03:00", "created_by": 101, "notes": "Lab results",
        "booking_source": "walk_in",
        "payment": {"collected": 25000, "refunded": 5000, "net": 20000, "payment_method": "card",
                    "refunds": [{"amount": 5000, "description": "Partial", "payment_method": "cash"}]},
        "requires_vitals": true, "extra": [1, 2]})");
}

QueueEntry read(const Json& json) { return QueueEntryModelMapper::toEntity(QueueEntryModel::fromJson(json)); }

TEST(QueueEntryReaderTest, ReadsEveryFieldOfAFullEntry)
{
    const QueueEntry e = read(entryJson());
    EXPECT_EQ(e.id, 812);
    EXPECT_EQ(e.patientId, 7001);
    EXPECT_EQ(e.clinicId, 11);
    EXPECT_EQ(e.doctorId, 501);
    EXPECT_EQ(e.date, QStringLiteral("2026-03-02"));
    EXPECT_EQ(e.bookingOrder, 4);
    EXPECT_EQ(e.callOrder, 6);
    // The age is sent as the number 61 but kept as text, because an age may also arrive as words
    // such as "5 months".
    EXPECT_EQ(e.age, QStringLiteral("61"));
    EXPECT_EQ(e.state, QueueEntryState::waiting);
    EXPECT_EQ(e.createdAt, QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
    // Stops the test when there is no arrival, since the next check dereferences the optional.
    ASSERT_TRUE(e.arrivedAt);
    // 08:31:00.250 at +03:00 is 05:31:00.250 UTC, so the offset must be applied and the
    // milliseconds kept.
    EXPECT_EQ(e.arrivedAt->toUTC(), QDateTime(QDate(2026, 3, 2), QTime(5, 31, 0, 250), Qt::UTC));
    EXPECT_EQ(e.createdBy, 101);
    EXPECT_EQ(e.bookingSource, BookingSource::walkIn);
    ASSERT_TRUE(e.payment);
    EXPECT_EQ(e.payment->collected, 25000);
    EXPECT_EQ(e.payment->refunded, 5000);
    EXPECT_EQ(e.payment->method, PaymentMethod::card);
    EXPECT_TRUE(e.requiresVitals);
}

TEST(QueueEntryReaderTest, OptionalKeysMissingOrNullTakeTheirDefaults)
{
    // Both forms of absence have to give the same entry: a key that is not there and a key that is
    // there with null.
    for (const bool asNull : {false, true}) {
        Json j = entryJson();
        for (const char* key : {"age", "gender", "patient", "arrived_at", "created_by", "notes", "booking_source",
                                "payment", "requires_vitals"}) {
            if (asNull)
                j[key] = nullptr;
            else
                j.erase(key);
        }
        const QueueEntry e = read(j);
        SCOPED_TRACE(asNull ? "null" : "missing");
        EXPECT_EQ(e.age, QString());
        EXPECT_EQ(e.gender, QString());
        EXPECT_EQ(e.notes, QString());
        EXPECT_FALSE(e.patientId || e.arrivedAt || e.createdBy || e.bookingSource || e.payment);
        EXPECT_FALSE(e.requiresVitals);
        // Without an arrival the wait counts from creation.
        EXPECT_EQ(e.waitedFor(e.createdAt.addSecs(90)), std::chrono::seconds(90));
    }
}

TEST(QueueEntryReaderTest, RefusesMissingNullAndMistypedValuesWithTheirOwnErrors)
{
    // The changes are lambdas of different types, so std::function is needed to hold them in one
    // array. dateError selects the expected exception: a time text that cannot be read is told
    // apart from JSON of the wrong shape or type.
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        bool dateError;
    };
    // Types are strict here: 812.0 is stored as a real and is refused as an id although its value
    // is whole, and the text "4" is not turned into a number. Optional keys may be absent, but a
    // wrong type in them, such as "101" for created_by, is still an error. The last arrival has
    // the shape of a time, yet month 13, day 40 and hour 99 do not exist.
    const Case cases[] = {
        {"id missing", [](Json& j) { j.erase("id"); }, false},
        {"id a real", [](Json& j) { j["id"] = 812.0; }, false},
        {"booking_order a text", [](Json& j) { j["booking_order"] = "4"; }, false},
        {"full_name null", [](Json& j) { j["full_name"] = nullptr; }, false},
        {"created_by a text", [](Json& j) { j["created_by"] = "101"; }, false},
        {"created_at missing", [](Json& j) { j.erase("created_at"); }, false},
        {"requires_vitals a number", [](Json& j) { j["requires_vitals"] = 1; }, false},
        {"payment without refunded", [](Json& j) { j["payment"].erase("refunded"); }, false},
        {"payment without net", [](Json& j) { j["payment"].erase("net"); }, false},
        {"refund amount a real", [](Json& j) { j["payment"]["refunds"][0]["amount"] = 5000.5; }, false},
        {"payment a list", [](Json& j) { j["payment"] = Json::array(); }, false},
        {"entry a list", [](Json& j) { j = Json::array({j}); }, false},
        {"created_at not a time", [](Json& j) { j["created_at"] = "yesterday"; }, true},
        {"arrived_at not a time", [](Json& j) { j["arrived_at"] = "2026-13-40T99:00:00Z"; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json j = entryJson();
        c.change(j);
        // EXPECT_THROW takes the exception as a type, so the flag has to choose between two
        // statements.
        if (c.dateError)
            EXPECT_THROW(QueueEntryModel::fromJson(j), DateTimeFormatError);
        else
            EXPECT_THROW(QueueEntryModel::fromJson(j), JsonFormatError);
    }
}

TEST(QueueEntryReaderTest, LenientValuesOfAPaymentAndATimeWithoutZone)
{
    // The payment is uneven on purpose of these checks: a missing "collected" counts as 0 and null
    // refunds are accepted, while the refusal test above shows that "refunded" and "net" must be
    // there. "Cash" with a capital matches no method and leaves it empty instead of failing the
    // entry.
    Json j = entryJson();
    j["payment"].erase("collected");
    j["payment"]["refunds"] = nullptr;
    j["payment"]["payment_method"] = "Cash";
    j["created_at"] = "2026-03-01T10:00:00";
    const QueueEntry e = read(j);
    EXPECT_EQ(e.payment->collected, 0);
    EXPECT_FALSE(e.payment->method);
    // A time without a zone is taken as UTC. Read as local time it would shift by the machine's
    // offset.
    EXPECT_EQ(e.createdAt, QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
}

TEST(QueueEntryReaderTest, StateAndBookingSourceTextsCompareExactly)
{
    // "complete" is a second spelling of done. A text that matches nothing exactly, by case, by
    // space or by being empty, falls back to pending and raises no error.
    const std::pair<const char*, QueueEntryState> states[] = {
        {"pending", QueueEntryState::pending},     {"present", QueueEntryState::present},
        {"waiting", QueueEntryState::waiting},     {"in_progress", QueueEntryState::inProgress},
        {"done", QueueEntryState::done},           {"complete", QueueEntryState::done},
        {"cancelled", QueueEntryState::cancelled}, {"Done", QueueEntryState::pending},
        {"", QueueEntryState::pending},            {"in progress", QueueEntryState::pending},
    };
    for (const auto& [text, state] : states)
        EXPECT_EQ(queueStateFromApi(QString::fromLatin1(text)), state) << text;

    // Unlike the state, an unknown booking source has no fallback value: it reads as none, so that
    // it is not mistaken for one of the two real sources.
    const std::pair<Json, std::optional<BookingSource>> sources[] = {
        {"walk_in", BookingSource::walkIn}, {"reservation", BookingSource::reservation},
        {"WALK_IN", std::nullopt},          {"phone", std::nullopt},
    };
    for (const auto& [text, source] : sources) {
        Json j = entryJson();
        j["booking_source"] = text;
        EXPECT_EQ(read(j).bookingSource, source) << text.dump();
    }
}

TEST(QueueEntryReaderTest, AgesAreNormalisedOnlyWhenTheyAreWholeNumbers)
{
    // Whole numbers lose their decimal point and surrounding spaces, so 30, 30.0 and " 30 " all
    // become "30"; other texts stay as they are. 123456789012345678901 does not fit in 64 bits, so
    // the parser holds it as a real and it prints with an exponent. 9007199254740993 is 2^53 + 1
    // and still an integer: passed through a double it would end in 2.
    const std::pair<Json, const char*> ages[] = {
        {30, "30"},
        {30.0, "30"},
        {"30", "30"},
        {" 30 ", "30"},
        {2.5, "2.5"},
        {"2.5", "2.5"},
        {"5 months", "5 months"},
        {nullptr, ""},
        {-4, "-4"},
        // Beyond 2^53 a real no longer holds the integer: kept as sent.
        {1e300, "1e+300"},
        {Json::parse("123456789012345678901"), "1.2345678901234568e+20"},
        {Json(std::int64_t(9007199254740993)), "9007199254740993"},
    };
    for (const auto& [age, text] : ages) {
        Json j = entryJson();
        j["age"] = age;
        EXPECT_EQ(read(j).age, QString::fromLatin1(text)) << age.dump();
    }
}

TEST(QueueEntryReaderTest, InputHelpersAndCopyWith)
{
    QueueEntry e = read(entryJson());
    // The input form trims and ignores case, but an abbreviation such as "m" is not guessed at and
    // gives none.
    const std::pair<const char*, std::optional<QString>> genders[] = {
        {" Male ", QStringLiteral("male")}, {"FEMALE", QStringLiteral("female")}, {"m", std::nullopt}, {"", std::nullopt}};
    for (const auto& [gender, input] : genders) {
        e.gender = QString::fromLatin1(gender);
        EXPECT_EQ(e.genderForInput(), input) << gender;
    }
    // The fraction is cut, not rounded: 34.7 gives 34 and 2.9 gives 2. 0.5 would be cut to 0 and
    // gives none instead, as does "inf", which number parsers commonly accept.
    const std::pair<const char*, std::optional<QString>> ages[] = {
        {"34.7", QStringLiteral("34")}, {"2.9", QStringLiteral("2")}, {"0.5", std::nullopt},
        {"", std::nullopt},             {"inf", std::nullopt},        {"5 months", std::nullopt}};
    for (const auto& [age, input] : ages) {
        e.age = QString::fromLatin1(age);
        EXPECT_EQ(e.ageForInput(), input) << age;
    }

    // Fields left out of the argument keep their value, so false for requiresVitals has to count
    // as given and must not be confused with a field that was left out. The call order goes from 6
    // to 2.
    const QueueEntry moved = e.copyWith({.callOrder = 2, .requiresVitals = false});
    EXPECT_EQ(moved.callOrder, 2);
    EXPECT_FALSE(moved.requiresVitals);
    EXPECT_EQ(moved.fullName, e.fullName);
    EXPECT_EQ(moved.payment->collected, 25000);
    EXPECT_EQ(moved.arrivedAt, e.arrivedAt);
}

TEST(QueuePageResponseTest, EveryKeyIsCheckedButOnlyTotalAndEntriesAreKept)
{
    const Json page{{"total", 41}, {"page", 3}, {"page_size", 20}, {"results", Json::array({entryJson(), entryJson()})}};
    const QueuePageResponse read = QueuePageResponse::fromJson(page);
    EXPECT_EQ(read.total, 41);
    // Two entries against a total of 41: the total comes from its key and is not counted from the
    // list.
    EXPECT_EQ(read.results.size(), 2);
    // "page" and "page_size" are required like the others, although their values are not looked at
    // here afterwards.
    for (const char* key : {"total", "page", "page_size", "results"}) {
        Json broken = page;
        broken.erase(key);
        EXPECT_THROW(QueuePageResponse::fromJson(broken), JsonFormatError) << key;
    }
    // Only the second entry is spoilt, which shows that reading goes past the first and that one
    // bad entry refuses the whole page instead of being dropped.
    Json badEntry = page;
    badEntry["results"][1]["call_order"] = "6";
    EXPECT_THROW(QueuePageResponse::fromJson(badEntry), JsonFormatError);
}

TEST(ReservationSameDayTest, ComparesCalendarFieldsEachInItsOwnZone)
{
    const QDate d(2026, 3, 2);
    struct Case {
        QDateTime a, b;
        bool same;
    };
    // The dates are compared as written, without converting to a common zone. In the fourth case
    // 23:00 at -05:00 is 04:00 UTC on the 3rd, 27 hours after the other time, yet both read 2
    // March. The last case has equal day and month, so the year must count too.
    const Case cases[] = {
        {QDateTime(d, QTime(23, 59), Qt::LocalTime), QDateTime(d.addDays(1), QTime(0, 0), Qt::LocalTime), false},
        {QDateTime(d, QTime(0, 0), Qt::LocalTime), QDateTime(d, QTime(23, 59), Qt::LocalTime), true},
        // 23:30 UTC and 01:00 of the next day at +03:00 are an hour and a half apart, yet two days.
        {QDateTime(d, QTime(23, 30), Qt::UTC), QDateTime(d.addDays(1), QTime(1, 0), QTimeZone(3 * 3600)), false},
        {QDateTime(d, QTime(1, 0), Qt::UTC), QDateTime(d, QTime(23, 0), QTimeZone(-5 * 3600)), true},
        {QDateTime(d, QTime(12, 0), Qt::UTC), QDateTime(d.addYears(1), QTime(12, 0), Qt::UTC), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reservationSameDay(c.a, c.b), c.same) << c.a.toString(Qt::ISODate).toStdString() << " "
                                                        << c.b.toString(Qt::ISODate).toStdString();
}

} // namespace
} // namespace orv
