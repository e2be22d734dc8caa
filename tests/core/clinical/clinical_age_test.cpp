/*
 * Checks the age shown for a patient, from plain date arithmetic up to the age that follows the
 * clinical record. The first tests call the age functions with fixed dates or a virtual clock. The
 * record tests install a fake engine through installClinicalAccess, start a request for patient 7
 * and then emit or fail the stages of clinic 3 and patient 7. A usable date of birth in the record
 * wins; otherwise the date of birth on file is used, and then the age on file.
 */
#include "core/clinical/access/clinical_access.h"
#include "core/clinical/age/clinical_age.h"
#include "core/clinical/age/clinical_derived_age.h"
#include "core/clinical/age/printed_patient_age.h"
#include "support/fake_clinical_data.h"
#include "support/scoped_time_zone.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <unordered_set>

namespace orv {
namespace {

using test::collected;
using test::componentView;
using test::stageView;

// The second member is the unit: true for months, false for years.
constexpr ClinicalAge years(int n) { return {n, false}; }
constexpr ClinicalAge months(int n) { return {n, true}; }

TEST(ClinicalAgeTest, AgeFromDateOfBirth)
{
    struct Case {
        QDate born, today;
        ClinicalAge age;
    };
    // Below one year the age is in months, from one year on in completed years. A month counts
    // once its day is reached: 31 January to 28 February is 0 months, 28 January to 28 February is
    // 1. A birth date after today gives 0 months and no negative age.
    const Case cases[] = {
        {{2024, 2, 29}, {2025, 2, 28}, months(11)}, // no 29 February this year: not a year yet
        {{2024, 2, 29}, {2025, 3, 1}, years(1)},
        {{2020, 2, 29}, {2023, 2, 28}, years(2)},
        {{2025, 4, 10}, {2026, 3, 20}, months(11)}, // eleven months and some days
        {{2025, 3, 21}, {2026, 3, 20}, months(11)}, // one day short of a year
        {{2025, 3, 20}, {2026, 3, 20}, years(1)},   // exactly a year today
        {{2026, 3, 20}, {2026, 3, 20}, months(0)},
        {{2026, 1, 31}, {2026, 2, 28}, months(0)},
        {{2026, 1, 28}, {2026, 2, 28}, months(1)},
        {{2026, 5, 1}, {2026, 3, 20}, months(0)}, // in the future
        {{2027, 1, 1}, {2026, 3, 20}, months(0)},
        {{1980, 12, 31}, {2026, 1, 1}, years(45)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ageFromDateOfBirth(c.born, c.today), c.age) << c.born.toString(Qt::ISODate).toStdString()
                                                             << " on " << c.today.toString(Qt::ISODate).toStdString();
}

TEST(ClinicalAgeTest, EstimatedDateOfBirthClampsTheDayAndRoundTrips)
{
    // readBack is kept apart from age because the unit can change on the way back: 0 years returns
    // as 0 months, and 12 months as 1 year.
    struct Case {
        ClinicalAge age;
        QDate today, born;
        ClinicalAge readBack;
    };
    // One month before 31 March would be 31 February, so the day is clamped to the 28th. Clamping
    // moves the birth date back, not forward into March, so the age read back on 31 March is still
    // a full month.
    const Case cases[] = {
        {months(1), {2026, 3, 31}, {2026, 2, 28}, months(1)},
        {months(3), {2026, 5, 31}, {2026, 2, 28}, months(3)},
        {years(0), {2026, 3, 31}, {2026, 3, 31}, months(0)},
        {months(14), {2026, 3, 10}, {2025, 1, 10}, years(1)}, // a year or more reads back in years
        {years(3), {2026, 5, 31}, {2023, 5, 31}, years(3)},
        {years(2), {2026, 2, 28}, {2024, 2, 28}, years(2)},
        {months(12), {2024, 2, 29}, {2023, 2, 28}, years(1)},
        {months(11), {2026, 1, 15}, {2025, 2, 15}, months(11)},
    };
    for (const auto& c : cases) {
        const QDate born = estimatedDateOfBirth(c.age, c.today);
        EXPECT_EQ(born, c.born) << c.age.value << (c.age.months ? " months" : " years");
        EXPECT_EQ(ageFromDateOfBirth(born, c.today), c.readBack);
    }
}

TEST(ClinicalAgeTest, TodayIsTheLocalDateOfTheClock)
{
    test::ScopedTimeZone baghdad("Asia/Baghdad");
    test::VirtualTime time(QDateTime(QDate(2026, 3, 19), QTime(22, 30), Qt::UTC)); // 01:30 on the 20th there
    EXPECT_EQ(localToday(time), QDate(2026, 3, 20));
    // By the UTC date, the 19th, this child would be one day short of a year and read as 11
    // months.
    EXPECT_EQ(ageFromDateOfBirth(QDate(2025, 3, 20), time), years(1));
    EXPECT_EQ(estimatedDateOfBirth(months(1), time), QDate(2026, 2, 20));
}

TEST(ClinicalAgeTest, PrintedAgeAndHashing)
{
    test::VirtualTime time(QDateTime(QDate(2026, 3, 20), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(printedPatientAge(std::nullopt, std::nullopt, time), std::nullopt);
    EXPECT_EQ(printedPatientAge(std::nullopt, 40, time), years(40));
    // A date of birth outranks the stored age: 1 December to 20 March is 3 months, whatever the 40
    // says.
    EXPECT_EQ(printedPatientAge(QDate(2025, 12, 1), 40, time), months(3));
    // The optional holds a value here, but the date in it is invalid, so having a value is not
    // enough and the 40 years are used.
    EXPECT_EQ(printedPatientAge(QDate(), 40, time), years(40));

    // The repeated year collapses into one element while one month stays, so the unit must take
    // part in equality and not just the number.
    const std::unordered_set<ClinicalAge> ages{years(1), months(1), years(1)};
    EXPECT_EQ(ages.size(), 2u);
    EXPECT_NE(qHash(years(1)), qHash(months(1)));
}

TEST(ClinicalAgeTest, ValueDatesOfTheWrongShapeGiveNone)
{
    // The value has to be an object whose "date" is a text starting with a real, zero-padded date;
    // a time after it is ignored. "2024-6-1", a number, a bare text and a list give none instead
    // of an error.
    const std::pair<Json, std::optional<QDate>> cases[] = {
        {Json{{"date", "2024-06-01"}}, QDate(2024, 6, 1)},
        {Json{{"date", "2024-06-01T10:00:00Z"}}, QDate(2024, 6, 1)},
        {Json{{"date", "2025-13-40"}}, std::nullopt},
        {Json{{"date", "2024-6-1"}}, std::nullopt},
        {Json{{"date", 20240601}}, std::nullopt},
        {Json{{"text", "2024-06-01"}}, std::nullopt},
        {Json::array({"2024-06-01"}), std::nullopt},
        {Json("2024-06-01"), std::nullopt},
    };
    for (const auto& [value, date] : cases)
        EXPECT_EQ(clinicalValueDate(value), date) << value.dump();
}

class ClinicalRecordAgeTest : public ::testing::Test {
protected:
    ClinicalRecordAgeTest()
    {
        // The engine is looked up through a callback that reads the fixture's members at the
        // moment of the call, so a test can change engineRegistered later and the next request
        // sees it.
        installClinicalAccess({[this]() -> std::optional<ClinicalEngine> {
                                   if (!engineRegistered)
                                       return std::nullopt;
                                   return ClinicalEngine{data, clinic};
                               },
                               &time, &time});
    }
    // The installed access holds pointers to this fixture and its clock, so it has to be replaced
    // before they are destroyed.
    ~ClinicalRecordAgeTest() override { installClinicalAccess({}); }

    // Born 2 years and 3 months before the test's today.
    QList<clinical::StageView> recordedTwoYearsOld() const
    {
        // The order matters: the first component has no date of birth, the next has an impossible
        // one, and the estimate of 20 December 2023 is the first usable date. The documented date
        // of 2001 comes later and would give 25 years, so a result of 2 shows that the first
        // usable date is taken.
        auto other = componentView(QStringLiteral("weight_v1"));
        auto broken = collected(componentView(QStringLiteral("dob_documented_v1")), Json{{"date", "2025-13-40"}});
        auto estimated = collected(componentView(QStringLiteral("dob_estimated_v1")), Json{{"date", "2023-12-20"}});
        auto documented = collected(componentView(QStringLiteral("dob_documented_v1")), Json{{"date", "2001-01-01"}});
        return {stageView(QStringLiteral("vitals"), {other}),
                stageView(QStringLiteral("check_in"), {broken, estimated, documented})};
    }

    std::optional<ClinicalAge> print(std::optional<int> ageYears, std::optional<QDate> dob)
    {
        return test::await(printedPatientAgeFor(7, ageYears, dob));
    }

    test::VirtualTime time{QDateTime(QDate(2026, 3, 20), QTime(12, 0), Qt::UTC)};
    std::shared_ptr<test::FakeClinicalData> data = std::make_shared<test::FakeClinicalData>();
    std::shared_ptr<Observable<std::optional<qint64>>> clinic =
        std::make_shared<Observable<std::optional<qint64>>>(std::optional<qint64>(3));
    bool engineRegistered = true;
};

TEST_F(ClinicalRecordAgeTest, TheRecordedDateOfBirthWinsOverTheFile)
{
    // Both values on file amount to 5 years, so 2 can come only from the record. The stages are
    // emitted after the request has started, which makes it wait on the stream.
    auto task = printedPatientAgeFor(7, 5, QDate(2021, 1, 1));
    data->emitStages(3, 7, recordedTwoYearsOld());
    EXPECT_EQ(test::await(std::move(task)), years(2));
    // Once answered, the request must leave neither a listener on the stages nor its timeout
    // pending on the clock.
    EXPECT_EQ(data->stageListeners(3, 7), 0u);
    EXPECT_EQ(time.pendingCount(), 0u);
}

TEST_F(ClinicalRecordAgeTest, FallsBackOnTheFileWithoutAUsableRecord)
{
    // No date of birth in the record.
    auto task = printedPatientAgeFor(7, 5, std::nullopt);
    data->emitStages(3, 7, {stageView(QStringLiteral("vitals"), {componentView(QStringLiteral("weight_v1"))})});
    EXPECT_EQ(test::await(std::move(task)), years(5));

    // The stages fail.
    task = printedPatientAgeFor(7, 5, QDate(2025, 1, 1));
    // The failure is delivered through the stream, unlike the next step, where the call throws.
    // The date on file gives 1 year and again outranks the age of 5.
    data->failStages(3, 7, std::make_exception_ptr(std::runtime_error("snapshot gone")));
    EXPECT_EQ(test::await(std::move(task)), years(1));

    // The engine's call itself throws.
    data->watchStagesThrows = std::make_exception_ptr(std::runtime_error("closed"));
    EXPECT_EQ(print(5, std::nullopt), years(5));
    data->watchStagesThrows = nullptr;

    // No active clinic, then no engine at all: the record is not asked.
    const int calls = data->watchStagesCalls;
    clinic->set(std::nullopt);
    EXPECT_EQ(print(5, std::nullopt), years(5));
    engineRegistered = false;
    EXPECT_EQ(print(std::nullopt, QDate(2025, 12, 1)), months(3));
    EXPECT_EQ(print(std::nullopt, std::nullopt), std::nullopt);
    // The count is unchanged, so without a clinic or an engine the fallback comes from not asking
    // at all and not from a failed request.
    EXPECT_EQ(data->watchStagesCalls, calls);
}

TEST_F(ClinicalRecordAgeTest, AnEngineThatNeverAnswersIsGivenUpAfterTwoSeconds)
{
    auto task = printedPatientAgeFor(7, 5, std::nullopt);
    // Stops one millisecond before the limit. Pending events are then run so that a task resumed
    // too early would show up as ready.
    time.advance(std::chrono::milliseconds(1999));
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    time.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(test::await(std::move(task)), years(5));
    EXPECT_EQ(data->stageListeners(3, 7), 0u);
}

TEST_F(ClinicalRecordAgeTest, DerivedAgeFollowsTheRecord)
{
    ClinicalDerivedAge derived(7);
    QSignalSpy changes(&derived, &ClinicalDerivedAge::ageChanged);
    EXPECT_EQ(derived.age(), std::nullopt);
    data->emitStages(3, 7, recordedTwoYearsOld());
    EXPECT_EQ(derived.age(), years(2));
    // A date of birth recorded here replaces the estimate.
    auto stages = recordedTwoYearsOld();
    // Index 1 of the second stage is the estimate in recordedTwoYearsOld(). Its new value still
    // has the pending sync state, so a date counts before it has been synced. 1 December to 20
    // March gives 3 months.
    stages[1].components[1] = collected(componentView(QStringLiteral("dob_estimated_v1")),
                                        Json{{"date", "2025-12-01"}}, clinical::SyncState::pending);
    data->emitStages(3, 7, stages);
    EXPECT_EQ(derived.age(), months(3));
    data->emitStages(3, 7, stages); // same age: no change signal
    data->failStages(3, 7, std::make_exception_ptr(std::runtime_error("gone")));
    EXPECT_EQ(derived.age(), std::nullopt);
    // The three changes are none to 2 years, 2 years to 3 months, and 3 months to none after the
    // failure.
    EXPECT_EQ(changes.count(), 3);

    engineRegistered = false;
    ClinicalDerivedAge withoutEngine(7);
    EXPECT_EQ(withoutEngine.age(), std::nullopt);
}

} // namespace
} // namespace orv
