#include "core/l10n/app_localizations.h"
#include "core/phone/country_dial_chip.h"
#include "core/phone/country_picker_sheet.h"
#include "core/phone/phone_numbers.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

const PhoneCountry& country(const char* region)
{
    const PhoneCountry* c = findPhoneCountry(QString::fromLatin1(region));
    EXPECT_NE(c, nullptr) << region;
    return *c;
}

TEST(PhoneCountriesTest, TableIsSortedByNameAndDefaultsToIraq)
{
    const auto& table = kPhoneCountries();
    ASSERT_GT(table.size(), 200u);
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LE(table[i - 1].name.toLower(), table[i].name.toLower());
    EXPECT_EQ(kDefaultPhoneCountry().regionCode, QStringLiteral("IQ"));
    EXPECT_EQ(kDefaultPhoneCountry().name, QStringLiteral("Iraq"));
    EXPECT_EQ(kDefaultPhoneCountry().displayDial(), QStringLiteral("+964"));
    EXPECT_EQ(country("GB").callingCode, QStringLiteral("44"));
    EXPECT_EQ(country("XK").name, QStringLiteral("Kosovo"));
}

TEST(PhoneCountriesTest, SearchListsIraqFirstThenTableOrder)
{
    const auto plusNine = filterPhoneCountries(QStringLiteral(" +9 "));
    ASSERT_FALSE(plusNine.empty());
    EXPECT_EQ(plusNine.front().regionCode, QStringLiteral("IQ"));
    int iraqs = 0;
    for (std::size_t i = 0; i < plusNine.size(); ++i) {
        EXPECT_TRUE(plusNine[i].displayDial().contains(QStringLiteral("+9")));
        iraqs += plusNine[i].regionCode == QStringLiteral("IQ");
        if (i > 1) {
            EXPECT_LE(plusNine[i - 1].name.toLower(), plusNine[i].name.toLower());
        }
    }
    EXPECT_EQ(iraqs, 1);

    // Region code in any case, calling code without "+", part of a name.
    EXPECT_EQ(filterPhoneCountries(QStringLiteral("De")).front().regionCode, QStringLiteral("BD"));
    const auto byCode = filterPhoneCountries(QStringLiteral("49"));
    EXPECT_TRUE(std::ranges::any_of(byCode, [](const PhoneCountry& c) { return c.regionCode == u"DE"; }));
    EXPECT_EQ(filterPhoneCountries(QStringLiteral("ZEALAND")).front().regionCode, QStringLiteral("NZ"));
    EXPECT_TRUE(filterPhoneCountries(QStringLiteral("qqqq")).empty());
    EXPECT_EQ(filterPhoneCountries(QString()).size(), kPhoneCountries().size());
}

TEST(PhoneNumbersTest, ValidityPerCountry)
{
    struct Case {
        const char* text;
        const char* region;
        bool valid;
    };
    const Case cases[] = {
        {"07701234567", "IQ", true},
        {"٠٧٧٠١٢٣٤٥٦٧", "IQ", true},
        {"۰۷۷۰۱۲۳۴۵۶۷ ", "IQ", true},
        {"0770123456", "IQ", false},
        {"07911123456", "GB", true},
        {"2015550123", "IQ", false},
        {"2015550123", "US", true},
        {"0501234567", "SA", true},
        {"   ", "IQ", false},
        {"abc", "IQ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidPhoneNumber(QString::fromUtf8(c.text), country(c.region)), c.valid)
            << c.text << " in " << c.region;
}

TEST(PhoneNumbersTest, BuildAndSplitRoundTrip)
{
    EXPECT_EQ(buildPhoneE164(QStringLiteral(" ٠٧٧٠١٢٣٤٥٦٧ "), kDefaultPhoneCountry()),
              QStringLiteral("+9647701234567"));
    EXPECT_EQ(buildPhoneE164(QStringLiteral("   "), kDefaultPhoneCountry()), std::nullopt);
    EXPECT_EQ(buildPhoneE164(QStringLiteral("07911123456"), country("GB")), QStringLiteral("+447911123456"));

    auto iraqi = splitPhoneE164(QStringLiteral(" +9647701234567"));
    ASSERT_TRUE(iraqi);
    EXPECT_EQ(iraqi->first.regionCode, QStringLiteral("IQ"));
    EXPECT_EQ(iraqi->second, QStringLiteral("07701234567"));

    auto german = splitPhoneE164(QStringLiteral("+4915123456789"));
    ASSERT_TRUE(german);
    EXPECT_EQ(german->first.regionCode, QStringLiteral("DE"));
    EXPECT_EQ(german->second, QStringLiteral("15123456789"));

    EXPECT_EQ(splitPhoneE164(QStringLiteral("07701234567")), std::nullopt);
    EXPECT_EQ(splitPhoneE164(QStringLiteral("+")), std::nullopt);
}

TEST(PhoneNumbersTest, ExampleAndMessages)
{
    auto example = phoneCountryExample(country("GB"));
    ASSERT_TRUE(example);
    EXPECT_TRUE(example->startsWith(QLatin1Char('0')));
    const auto& en = AppLocalizations::of(QStringLiteral("en"));
    const auto& ar = AppLocalizations::of(QStringLiteral("ar"));
    EXPECT_EQ(phoneInvalidMessage(en, kDefaultPhoneCountry()), QStringLiteral("Must be 11 digits starting with 07"));
    EXPECT_EQ(phoneInvalidMessage(en, country("GB")), QStringLiteral("Enter a valid phone number"));
    EXPECT_EQ(phoneInvalidMessage(ar, country("GB")), QStringLiteral("أدخل رقم هاتف صحيح"));
}

// The awaiting coroutine resumes from the event loop.
template <typename T>
void settle(const std::optional<T>& result)
{
    for (int i = 0; i < 10 && !result; ++i)
        QCoreApplication::processEvents();
}

class CountryPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(800, 700);
        window.show();
    }
    QWidget window;
};

TEST_F(CountryPickerTest, TappingARowCompletesWithThatCountry)
{
    std::optional<std::optional<PhoneCountry>> result;
    auto pick = [&]() -> QCoro::Task<> {
        result = co_await showCountryPickerSheet(&window, kDefaultPhoneCountry());
    };
    auto task = pick();
    auto* overlay = CountryPickerOverlay::current();
    ASSERT_NE(overlay, nullptr);
    CountryPickerSheet* sheet = overlay->sheet();
    EXPECT_EQ(sheet->list()->item(0)->text(), QStringLiteral("Iraq"));

    QTest::keyClicks(sheet->searchField(), QStringLiteral("+44"));
    ASSERT_FALSE(sheet->results().empty());
    QListWidget* list = sheet->list();
    const QRect first = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    settle(result);
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->callingCode, QStringLiteral("44"));
}

TEST_F(CountryPickerTest, NoMatchesShowsTheEmptyTextAndCloseGivesNone)
{
    for (auto close : {0, 1, 2}) {
        std::optional<std::optional<PhoneCountry>> result;
        auto pick = [&]() -> QCoro::Task<> {
            result = co_await showCountryPickerSheet(&window, kDefaultPhoneCountry());
        };
        auto task = pick();
        auto* overlay = CountryPickerOverlay::current();
        ASSERT_NE(overlay, nullptr);
        CountryPickerSheet* sheet = overlay->sheet();
        QTest::keyClicks(sheet->searchField(), QStringLiteral("zzzz"));
        EXPECT_TRUE(sheet->emptyLabel()->isVisible());
        EXPECT_FALSE(sheet->list()->isVisible());
        EXPECT_EQ(sheet->emptyLabel()->text(), QStringLiteral("No countries found"));

        if (close == 0)
            QTest::mouseClick(sheet->findChild<QWidget*>(QStringLiteral("countryPickerClose")), Qt::LeftButton);
        else if (close == 1)
            QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(10, 10)); // the barrier
        else
            QTest::keyClick(overlay, Qt::Key_Escape);
        settle(result);
        ASSERT_TRUE(result.has_value()) << close;
        EXPECT_FALSE(result->has_value());
    }
}

// A running event loop deletes the overlay, which deletes itself as it
// answers, before it delivers anything queued to it; the answer still arrives.
TEST(CountryPickerAnswerTest, ArrivesThoughTheOverlayIsDeletedFirst)
{
    struct Case {
        const char* name;
        std::function<void(CountryPickerOverlay*, std::unique_ptr<QWidget>&)> end;
        std::optional<QString> region;
    };
    const Case cases[] = {
        {"a row tapped",
         [](CountryPickerOverlay* overlay, std::unique_ptr<QWidget>&) {
             CountryPickerSheet* sheet = overlay->sheet();
             QTest::keyClicks(sheet->searchField(), QStringLiteral("Jordan"));
             QListWidget* list = sheet->list();
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
         },
         QStringLiteral("JO")},
        {"closed", [](CountryPickerOverlay* overlay, std::unique_ptr<QWidget>&) { QTest::keyClick(overlay, Qt::Key_Escape); },
         std::nullopt},
        {"its window closed under it", [](CountryPickerOverlay*, std::unique_ptr<QWidget>& window) { window.reset(); },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<QWidget>();
        window->resize(800, 700);
        window->show();
        std::optional<std::optional<PhoneCountry>> result;
        auto pick = [&result](QWidget* context) -> QCoro::Task<> {
            auto picking = showCountryPickerSheet(context, kDefaultPhoneCountry());
            result = co_await std::move(picking);
        };
        auto task = pick(window.get());
        auto* overlay = CountryPickerOverlay::current();
        ASSERT_NE(overlay, nullptr);
        c.end(overlay, window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(CountryPickerOverlay::current(), nullptr);
        settle(result);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->has_value() ? std::optional((*result)->regionCode) : std::nullopt, c.region);
    }
}

TEST(CountryDialChipTest, TapRunsTheActionAndShowsTheDial)
{
    int taps = 0;
    CountryDialChip chip(kDefaultPhoneCountry(), [&] { ++taps; });
    chip.resize(chip.sizeHint());
    chip.show();
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    chip.setCountry(country("GB"));
    EXPECT_EQ(chip.country().displayDial(), QStringLiteral("+44"));
}

TEST(CountryDialChipTest, DialReadsTheSameInAnArabicWindow)
{
    // The chip paints in fixed positions, so mirrored text is the only way the
    // two pictures could differ ("964+" instead of "+964").
    auto picture = [](Qt::LayoutDirection direction) {
        QGuiApplication::setLayoutDirection(direction);
        CountryDialChip chip(kDefaultPhoneCountry(), [] {});
        chip.setLayoutDirection(direction);
        chip.resize(chip.sizeHint());
        return chip.grab().toImage();
    };
    const QImage rtl = picture(Qt::RightToLeft);
    EXPECT_EQ(rtl, picture(Qt::LeftToRight));
}

} // namespace
} // namespace orv

#include "core/phone/phone_input_filter.h"

#include <QLineEdit>

namespace orv {
namespace {

TEST(PhoneInputFilterTest, KeepsDigitsOfThreeScriptsAndSpacesUpToTheCountrysLength)
{
    struct Case {
        QString typed;
        const char* region;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("0770 123 4567"), "IQ", QStringLiteral("0770 123 45")},
        {QStringLiteral("07701234567"), "IQ", QStringLiteral("07701234567")},
        {QStringLiteral("٠٧٧٠-١٢٣ab"), "IQ", QStringLiteral("٠٧٧٠١٢٣")},
        {QStringLiteral("۰۷۷۰ (123)"), "IQ", QStringLiteral("۰۷۷۰ 123")},
        {QStringLiteral("+962 79 123 4567 89"), "JO", QStringLiteral("962 79 123 4567")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QLineEdit field;
        field.setValidator(new PhoneInputFilter(&field));
        field.setMaxLength(phoneInputMaxLength(*findPhoneCountry(QString::fromLatin1(c.region))));
        field.setFocus();
        for (const QChar ch : c.typed)
            field.insert(QString(ch));
        EXPECT_EQ(field.text(), c.shown);
    }
}

} // namespace
} // namespace orv
