/*
 * Checks two parts of the account feature: the way from a JSON body through the model to the
 * account entity, and the small clinic widgets. The JSON tests start from valid bodies and change
 * or remove single keys, so a failure points at that key. The widget tests use virtual time or
 * pass a progress value directly, so they never wait for real animations or click intervals.
 */
#include "features/account/data/mappers/account_mappers.h"
#include "features/account/presentation/widgets/animated_orvessa_logo.h"
#include "features/account/presentation/widgets/clinic_views.h"

#include "support/virtual_time.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

// Holds no optional keys such as permissions or doctors; tests add those they need to their own
// copy.
Json clinicJson()
{
    return Json{{"id", 11},           {"name", "Hassan Family Clinic"}, {"specialty", "family_medicine"},
                {"address_official", "Baghdad"}, {"role", "doctor"}};
}

Json accountJson(Json clinics)
{
    return Json{{"id", 101},       {"phone", "+9647701234567"}, {"full_name", "Dr. Layla"},
                {"language", "en"}, {"is_superuser", false},     {"clinics", std::move(clinics)}};
}

TEST(AccountModelTest, OptionalKeysTakeTheirDefaults)
{
    Json clinic = clinicJson();
    // Keys set to null here and keys left out altogether, such as registration_number and
    // permissions, must both end in a default.
    clinic["role_name_ar"] = nullptr;
    clinic["role_name_en"] = nullptr;
    clinic["default_visit_fee"] = nullptr;
    clinic["doctors"] = Json::array({Json{{"id", 5}, {"full_name", "Dr. Omar"}, {"degree_en", nullptr}}});
    const Account account = AccountModelMapper::toEntity(AccountModel::fromJson(accountJson(Json::array({clinic}))));
    EXPECT_EQ(account.id, 101);
    // accountJson has no key for this, so false is the default.
    EXPECT_FALSE(account.isPhysician);
    ASSERT_EQ(account.clinics.size(), 1);
    const Clinic& c = account.clinics.front();
    // The defaults differ by field: a null Arabic role name becomes an empty string, while a null
    // English one stays without a value.
    EXPECT_EQ(c.roleNameAr, QString());
    EXPECT_EQ(c.roleNameEn, std::nullopt);
    EXPECT_EQ(c.defaultVisitFee, 0);
    EXPECT_EQ(c.registrationNumber, std::nullopt);
    EXPECT_TRUE(c.permissions.isEmpty());
    ASSERT_EQ(c.doctors.size(), 1);
    EXPECT_EQ(c.doctors.front().name, QStringLiteral("Dr. Omar"));
    EXPECT_EQ(c.doctors.front().degreeEn, std::nullopt);
}

TEST(AccountModelTest, KeepsTheOrderOfEveryList)
{
    Json a = clinicJson(), b = clinicJson();
    // Clinic 12 is put before clinic 11, so sorting by id would show. The permissions below are
    // likewise out of alphabetical order.
    b["id"] = 12;
    a["permissions"] = Json::array({"z.last", "a.first"});
    const Account account = AccountModelMapper::toEntity(AccountModel::fromJson(accountJson(Json::array({b, a}))));
    ASSERT_EQ(account.clinics.size(), 2);
    EXPECT_EQ(account.clinics[0].id, 12);
    EXPECT_EQ(account.clinics[1].permissions, (QStringList{QStringLiteral("z.last"), QStringLiteral("a.first")}));
}

TEST(AccountModelTest, MalformedAnswersAreRefused)
{
    // Each body breaks one rule: a missing is_superuser, missing clinics, an id given as text, a
    // permission given as a number, and an array where the account object belongs.
    std::vector<Json> bad;
    Json noSuperuser = accountJson(Json::array());
    noSuperuser.erase("is_superuser");
    bad.push_back(noSuperuser);
    Json noClinics = accountJson(Json::array());
    noClinics.erase("clinics");
    bad.push_back(noClinics);
    Json textId = clinicJson();
    textId["id"] = "11";
    bad.push_back(accountJson(Json::array({textId})));
    Json numberPermission = clinicJson();
    numberPermission["permissions"] = Json::array({1});
    bad.push_back(accountJson(Json::array({numberPermission})));
    bad.push_back(Json::array());
    for (const Json& body : bad)
        EXPECT_THROW(AccountModel::fromJson(body), JsonFormatError) << body.dump();
}

TEST(ClinicViewsTest, RowsTellSingleFromDoubleClicks)
{
    test::VirtualTime time;
    Clinic clinic;
    clinic.id = 7;
    clinic.name = QStringLiteral("North");
    ClinicRow row(clinic, time);
    row.resize(400, 68);
    row.show();
    QList<bool> taps;
    QObject::connect(&row, &ClinicRow::tapped, [&](qint64, bool isDouble) { taps << isDouble; });
    // The clicks fall at 0, 200, 300 and 700 ms. The second is close enough to the first to count
    // as double and uses up the pair. The third is therefore single although only 100 ms have
    // passed, and the fourth comes 400 ms later, too late to pair with it.
    QTest::mouseClick(&row, Qt::LeftButton);
    time.advance(std::chrono::milliseconds(200));
    QTest::mouseClick(&row, Qt::LeftButton);
    // A third quick click starts over.
    time.advance(std::chrono::milliseconds(100));
    QTest::mouseClick(&row, Qt::LeftButton);
    time.advance(std::chrono::milliseconds(400));
    QTest::mouseClick(&row, Qt::LeftButton);
    EXPECT_EQ(taps, (QList<bool>{false, true, false, false}));
}

TEST(ClinicViewsTest, RoleBadgeAndLogoTiming)
{
    // An English locale takes the English name, falls back to the Arabic one when there is none,
    // and with neither name the badge takes up no space.
    ClinicRoleBadge english(QStringLiteral("طبيب"), QStringLiteral("Doctor"));
    english.setLocale(QLocale(QLocale::English));
    EXPECT_EQ(english.text(), QStringLiteral("Doctor"));
    ClinicRoleBadge onlyArabic(QStringLiteral("طبيب"), std::nullopt);
    onlyArabic.setLocale(QLocale(QLocale::English));
    EXPECT_EQ(onlyArabic.text(), QStringLiteral("طبيب"));
    ClinicRoleBadge none(QString(), std::nullopt);
    EXPECT_EQ(none.sizeHint(), QSize(0, 0));

    // Tiles fly out one after another, overshoot, and are home at the end.
    EXPECT_EQ(AnimatedOrvessaLogo::tileExtension(1, 0.05), 0.0);
    // The first argument is the tile, the second the progress of the whole animation from 0 to 1.
    // A value of 1 is the fully extended position, so more than 1 is the overshoot.
    EXPECT_GT(AnimatedOrvessaLogo::tileExtension(0, 0.2), 1.0);
    EXPECT_EQ(AnimatedOrvessaLogo::tileExtension(3, 0.7), 1.0);
    EXPECT_EQ(AnimatedOrvessaLogo::tileExtension(2, 0.98), 0.0);
    EXPECT_DOUBLE_EQ(AnimatedOrvessaLogo::dotPulse(0.66), 1.0);
    EXPECT_EQ(AnimatedOrvessaLogo::dotPulse(0.2), 0.0);
    // Each row starts 40 ms after the previous one.
    EXPECT_EQ(StaggeredEntry::progressAt(2, 80.0 / 300.0), 0.0);
    // Row 2 waits 2 × 40 = 80 ms, so at 80/300 of the run it is still at 0. Despite the late start
    // it has to be complete at 1.0, together with the other rows.
    EXPECT_DOUBLE_EQ(StaggeredEntry::progressAt(2, 1.0), 1.0);
}

} // namespace
} // namespace orv
