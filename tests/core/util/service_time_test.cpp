// The one reader of the service's times, under a zone east of UTC, where a
// time without a zone read as local would land three hours early.
#include "core/json/service_time.h"
#include "core/util/wire_time.h"
#include "support/scoped_time_zone.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace orv {
namespace {

WireInstant utc(int y, int mo, int d, int h, int mi, int s = 0, int micros = 0)
{
    return wireInstantFrom(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC)) + std::chrono::microseconds(micros);
}

TEST(ServiceTime, OneRuleForEveryTextTheServiceSends)
{
    const test::ScopedTimeZone baghdad("Asia/Baghdad");
    struct Case {
        const char* text;
        std::optional<WireInstant> expected;
    } cases[] = {
        // with "Z"
        {"2025-03-01T08:30:00Z", utc(2025, 3, 1, 8, 30)},
        {"2025-03-01t08:30:00z", utc(2025, 3, 1, 8, 30)},
        {"2025-03-01T08:30:00.123456Z", utc(2025, 3, 1, 8, 30, 0, 123456)},
        {"2025-03-01T08:30:00.1234567Z", utc(2025, 3, 1, 8, 30, 0, 123456)},
        {"2025-03-01T08:30:00.5Z", utc(2025, 3, 1, 8, 30, 0, 500000)},
        // with an offset
        {"2025-03-01T08:30:00+03:00", utc(2025, 3, 1, 5, 30)},
        {"2025-03-01T08:30:00+0300", utc(2025, 3, 1, 5, 30)},
        {"2025-03-01T08:30:00-01:30", utc(2025, 3, 1, 10, 0)},
        {"2025-03-01 08:30:00.250 +03:00", utc(2025, 3, 1, 5, 30, 0, 250000)},
        {"20250301T083000+0300", utc(2025, 3, 1, 5, 30)},
        // without a zone: UTC
        {"2025-03-01T08:30:00", utc(2025, 3, 1, 8, 30)},
        {"2025-03-01T08:30", utc(2025, 3, 1, 8, 30)},
        {"2025-03-01 23:30:00.250", utc(2025, 3, 1, 23, 30, 0, 250000)},
        // a date alone: midnight UTC of that day
        {"1990-04-02", utc(1990, 4, 2, 0, 0)},
        // garbage
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"02/04/1990", std::nullopt},
        {"2025-02-30T08:30:00Z", std::nullopt},
        {"2025-13-01T08:30:00Z", std::nullopt},
        {"2025-03-01T25:00:00Z", std::nullopt},
        {"2025-03-01T08:30:00+3", std::nullopt},
        {"2025-03-01T08:30:00+19:00", std::nullopt},
        {"2025-03-01Z", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(parseServiceInstant(text), c.expected) << c.text;
        const auto time = parseServiceTime(QStringView(text));
        ASSERT_EQ(time.has_value(), c.expected.has_value()) << c.text;
        if (time) {
            EXPECT_EQ(time->timeSpec(), Qt::UTC) << c.text;
            EXPECT_EQ(wireInstantFrom(*time), std::chrono::floor<std::chrono::milliseconds>(*c.expected)) << c.text;
        }
    }
    // A date of birth keeps its day in every zone: its UTC date is the day sent.
    EXPECT_EQ(parseServiceTime(QStringView(u"1990-04-02"))->date(), QDate(1990, 4, 2));
}

TEST(ServiceTime, RequiredAndOptionalFieldsFailAsTheirReadersSay)
{
    const Json answer = Json::parse(R"({"at": "2025-03-01T08:30:00", "bad": "soon", "none": null, "number": 5})");
    const JsonView o(answer);
    EXPECT_EQ(readServiceTime(o["at"]), QDateTime(QDate(2025, 3, 1), QTime(8, 30), Qt::UTC));
    EXPECT_THROW(readServiceTime(o["bad"]), DateTimeFormatError);
    EXPECT_THROW(readServiceTime(o["none"]), JsonFormatError);
    EXPECT_THROW(readServiceTime(o["number"]), JsonFormatError);
    EXPECT_EQ(readOptServiceTime(o["none"]), std::nullopt);
    EXPECT_EQ(readOptServiceTime(o["missing"]), std::nullopt);
    EXPECT_THROW(readOptServiceTime(o["bad"]), DateTimeFormatError);
    // Optional fields kept as text tolerate garbage.
    EXPECT_EQ(parseServiceTime(std::optional<QString>(QStringLiteral("soon"))), std::nullopt);
    EXPECT_EQ(parseServiceTime(std::optional<QString>()), std::nullopt);
    EXPECT_EQ(toServiceTime(QDateTime(QDate(2025, 3, 1), QTime(8, 30), QTimeZone(3 * 3600))),
              QStringLiteral("2025-03-01T05:30:00.000Z"));
}

} // namespace
} // namespace orv
