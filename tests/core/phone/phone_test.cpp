/*
 * Checks phone number entry from the country table up to the widgets: search, validity, E.164
 * conversion, the country picker, the dial chip and the filter that cleans up typed or pasted
 * digits. Picker tests start a coroutine that stores the answer, act on the overlay with simulated
 * clicks and keys, and then run the event loop until the answer is there. Filter tests put text
 * into a real QLineEdit and compare what it shows and which country it switched to. Numbers appear
 * in Latin, Arabic-Indic and Persian digits, since users may type any of the three.
 */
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

// The region has to be in the table, because the result is dereferenced whatever the check says.
// EXPECT is used since gtest's fatal assertions need a function that returns void.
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
    // Compares neighbours in lower case and accepts equal names. The search results below are
    // expected to keep this order.
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LE(table[i - 1].name.toLower(), table[i].name.toLower());
    EXPECT_EQ(kDefaultPhoneCountry().regionCode, QStringLiteral("IQ"));
    EXPECT_EQ(kDefaultPhoneCountry().name, QStringLiteral("Iraq"));
    EXPECT_EQ(kDefaultPhoneCountry().displayDial(), QStringLiteral("+964"));
    // The default is written out; it stays the table's own row.
    EXPECT_EQ(country("IQ").name, kDefaultPhoneCountry().name);
    EXPECT_EQ(country("IQ").callingCode, kDefaultPhoneCountry().callingCode);
    EXPECT_EQ(country("GB").callingCode, QStringLiteral("44"));
    EXPECT_EQ(country("XK").name, QStringLiteral("Kosovo"));
}

TEST(PhoneCountriesTest, SearchListsIraqFirstThenTableOrder)
{
    // The spaces around the query must not count; what is left is matched against the dial text
    // with its "+".
    const auto plusNine = filterPhoneCountries(QStringLiteral(" +9 "));
    ASSERT_FALSE(plusNine.empty());
    EXPECT_EQ(plusNine.front().regionCode, QStringLiteral("IQ"));
    int iraqs = 0;
    for (std::size_t i = 0; i < plusNine.size(); ++i) {
        EXPECT_TRUE(plusNine[i].displayDial().contains(QStringLiteral("+9")));
        iraqs += plusNine[i].regionCode == QStringLiteral("IQ");
        // Iraq is pulled to the front out of its alphabetical place, so the pair of rows 0 and 1
        // is skipped and the order is checked from rows 1 and 2 on.
        if (i > 1) {
            EXPECT_LE(plusNine[i - 1].name.toLower(), plusNine[i].name.toLower());
        }
    }
    // Iraq has to be moved to the front, not repeated there while also staying in its usual place.
    EXPECT_EQ(iraqs, 1);

    // Region code in any case, calling code without "+", part of a name.
    EXPECT_EQ(filterPhoneCountries(QStringLiteral("De")).front().regionCode, QStringLiteral("BD"));
    // The query matches more than the wanted code, so the test looks for Germany anywhere in the
    // results. In the check before, "De" finds Bangladesh first: its name contains "de" and sorts
    // ahead of Germany, and a matching region code gets no precedence.
    const auto byCode = filterPhoneCountries(QStringLiteral("49"));
    EXPECT_TRUE(std::ranges::any_of(byCode, [](const PhoneCountry& c) { return c.regionCode == u"DE"; }));
    EXPECT_EQ(filterPhoneCountries(QStringLiteral("ZEALAND")).front().regionCode, QStringLiteral("NZ"));
    EXPECT_TRUE(filterPhoneCountries(QStringLiteral("qqqq")).empty());
    // An empty query filters nothing out.
    EXPECT_EQ(filterPhoneCountries(QString()).size(), kPhoneCountries().size());
}

TEST(PhoneNumbersTest, ValidityPerCountry)
{
    struct Case {
        const char* text;
        const char* region;
        bool valid;
    };
    // The same digits are judged by the chosen country: 2015550123 is valid for US and not for IQ.
    // An Iraqi number needs 11 digits with its leading 0, so the one with 10 fails. Digits of all
    // three sets count alike, and a trailing space does no harm.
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
    // Spaces go, the digits become Latin, and the leading 0 gives way to the calling code:
    // 07701234567 becomes +964 followed by 7701234567.
    EXPECT_EQ(buildPhoneE164(QStringLiteral(" ٠٧٧٠١٢٣٤٥٦٧ "), kDefaultPhoneCountry()),
              QStringLiteral("+9647701234567"));
    // Blank input gives no number at all, so callers must handle nullopt.
    EXPECT_EQ(buildPhoneE164(QStringLiteral("   "), kDefaultPhoneCountry()), std::nullopt);
    EXPECT_EQ(buildPhoneE164(QStringLiteral("07911123456"), country("GB")), QStringLiteral("+447911123456"));

    auto iraqi = splitPhoneE164(QStringLiteral(" +9647701234567"));
    ASSERT_TRUE(iraqi);
    EXPECT_EQ(iraqi->first.regionCode, QStringLiteral("IQ"));
    // The leading 0 comes back here, giving the form an Iraqi user types. The German number below
    // has none and stays as it is after +49.
    EXPECT_EQ(iraqi->second, QStringLiteral("07701234567"));

    auto german = splitPhoneE164(QStringLiteral("+4915123456789"));
    ASSERT_TRUE(german);
    EXPECT_EQ(german->first.regionCode, QStringLiteral("DE"));
    EXPECT_EQ(german->second, QStringLiteral("15123456789"));

    // Without a "+" nothing tells the calling code from the rest, and a "+" alone has no code to
    // look up.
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
    // Iraq gets a message that states its exact rule; another country gets the general one, in the
    // language asked for.
    EXPECT_EQ(phoneInvalidMessage(en, kDefaultPhoneCountry()), QStringLiteral("Must be 11 digits starting with 07"));
    EXPECT_EQ(phoneInvalidMessage(en, country("GB")), QStringLiteral("Enter a valid phone number"));
    EXPECT_EQ(phoneInvalidMessage(ar, country("GB")), QStringLiteral("أدخل رقم هاتف صحيح"));
}

// The awaiting coroutine resumes from the event loop.
template <typename T>
void settle(const std::optional<T>& result)
{
    // Stops as soon as the result is there and gives up quietly after ten rounds, so callers have
    // to check the result themselves.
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
    // The outer optional tells whether the coroutine has finished, the inner one whether a country
    // was chosen. Closing the sheet sets the outer and leaves the inner empty.
    std::optional<std::optional<PhoneCountry>> result;
    // The captures live in the lambda object and not in the coroutine, so pick has to stay in
    // scope until the task has finished.
    auto pick = [&]() -> QCoro::Task<> {
        result = co_await showCountryPickerSheet(&window, kDefaultPhoneCountry());
    };
    auto task = pick();
    // The coroutine runs at once up to its wait for an answer, so the overlay already exists here.
    auto* overlay = CountryPickerOverlay::current();
    ASSERT_NE(overlay, nullptr);
    CountryPickerSheet* sheet = overlay->sheet();
    EXPECT_EQ(sheet->list()->item(0)->text(), QStringLiteral("Iraq"));

    QTest::keyClicks(sheet->searchField(), QStringLiteral("+44"));
    ASSERT_FALSE(sheet->results().empty());
    QListWidget* list = sheet->list();
    // Rows are items and not widgets, so the click goes to the viewport at the centre of the row's
    // rectangle, which is given in viewport coordinates.
    const QRect first = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    settle(result);
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    // Several regions share the calling code 44, so the code is compared and not the region.
    EXPECT_EQ((*result)->callingCode, QStringLiteral("44"));
}

TEST_F(CountryPickerTest, NoMatchesShowsTheEmptyTextAndCloseGivesNone)
{
    // Each pass opens a new sheet and closes it another way: 0 with the close button, 1 with a
    // click outside the sheet, 2 with Escape. All three have to give the same answer, finished but
    // without a country.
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
        // Gets the owning pointer of the window as well, so that a case can destroy the window
        // while the sheet is open.
        std::function<void(CountryPickerOverlay*, std::unique_ptr<QWidget>&)> end;
        std::optional<QString> region;
    };
    // Only the tapped row yields a region; closing the sheet and losing the window both have to
    // end the wait with no country, not leave it hanging.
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
        // The context is a parameter, so it is copied into the coroutine and does not depend on
        // the local window, which one case resets.
        auto pick = [&result](QWidget* context) -> QCoro::Task<> {
            auto picking = showCountryPickerSheet(context, kDefaultPhoneCountry());
            result = co_await std::move(picking);
        };
        auto task = pick(window.get());
        auto* overlay = CountryPickerOverlay::current();
        ASSERT_NE(overlay, nullptr);
        c.end(overlay, window);
        // Delivers the pending deletions alone, so the overlay is gone before other queued events
        // run. settle() would not do this, because processEvents() leaves deferred deletions to a
        // running event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(CountryPickerOverlay::current(), nullptr);
        settle(result);
        ASSERT_TRUE(result.has_value());
        // Reduces the chosen country to its region code, so that all three cases compare as an
        // optional string.
        EXPECT_EQ(result->has_value() ? std::optional((*result)->regionCode) : std::nullopt, c.region);
    }
}

TEST(CountryDialChipTest, TapRunsTheActionAndShowsTheDial)
{
    int taps = 0;
    CountryDialChip chip(kDefaultPhoneCountry(), [&] { ++taps; });
    // No layout sizes the chip here, so it takes its preferred size before being shown and clicked
    // at its centre.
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
        // Both the application and the chip get the direction, as in a window that is mirrored as
        // a whole.
        QGuiApplication::setLayoutDirection(direction);
        CountryDialChip chip(kDefaultPhoneCountry(), [] {});
        chip.setLayoutDirection(direction);
        chip.resize(chip.sizeHint());
        return chip.grab().toImage();
    };
    // The right-to-left picture is taken first, so the application's direction, which outlives
    // this test, ends up left to right again.
    const QImage rtl = picture(Qt::RightToLeft);
    EXPECT_EQ(rtl, picture(Qt::LeftToRight));
}

} // namespace
} // namespace orv

#include "core/phone/phone_input_filter.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace orv {
namespace {

// The no-break space that the filter puts between groups in place of a typed space. In
// bidirectional text a single one between two Arabic-Indic digits joins them into one number,
// whereas a plain space would let the groups run from right to left.
constexpr QChar kGroup(u'\u00A0');

QString grouped(std::initializer_list<const char16_t*> groups)
{
    QStringList parts;
    for (const char16_t* g : groups)
        parts << QString::fromUtf16(g);
    return parts.join(kGroup);
}

// A phone field as the forms have it, whose owner follows a pasted
// number's country.
struct PhoneField {
    explicit PhoneField(const char* region, LimitedPhoneInputFilter::Spaces spaces)
    {
        // Attaches the filter to the field and hands it back; the pointer is kept to change the
        // country later.
        filter = preparePhoneInput(&edit, country(region), spaces);
        // The filter reports the country of a pasted number and the owner sets it, as a form does.
        // The region is recorded so that tests can tell a switch from none.
        filter->setOnOtherCountry([this](const PhoneCountry& c) {
            switchedTo = c.regionCode;
            filter->setCountry(c);
        });
        edit.show();
        edit.setFocus();
    }
    void type(const QString& text)
    {
        // Key by key with its text: keyClicks takes Latin letters only.
        for (const QChar ch : text) {
            QTest::sendKeyEvent(QTest::Press, &edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, &edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    void paste(const QString& text)
    {
        // Goes through the clipboard so the whole text arrives as one change, while type() makes
        // the filter judge the text after each key.
        QApplication::clipboard()->setText(text);
        edit.paste();
    }

    QLineEdit edit;
    LimitedPhoneInputFilter* filter;
    // Stays empty as long as the number belongs to the field's own country.
    QString switchedTo;
};

TEST(PhoneInputFilterTest, TypedOrPastedNumbersKeepEveryDigitInBothDigitSets)
{
    using Spaces = LimitedPhoneInputFilter::Spaces;
    struct Case {
        const char* name;
        bool pasted;
        QString text;
        const char* region;
        // Decides what becomes of typed spaces. In the rows below, pasted numbers lose their
        // separators with either setting.
        Spaces spaces;
        QString shown;
        QString switchedTo;
    };
    // +964 770-123-4567 becomes 07701234567 in an Iraqi field, while +44 20 7946 0958 switches it
    // to GB and leaves 2079460958. Converted numbers keep the digit set they came in. Two typed
    // spaces shrink to one separator. Too many digits are cut: a twelfth one for IQ, and for JO
    // the sixteenth, as fifteen is the most an international number may have.
    const Case cases[] = {
        {"dashes pasted", true, u"0770-123-4567"_s, "IQ", Spaces::kept, u"07701234567"_s, {}},
        {"dashes pasted, digits only", true, u"0770-123-4567"_s, "IQ", Spaces::dropped, u"07701234567"_s, {}},
        {"brackets and dots", true, u"(0770) 123.4567"_s, "IQ", Spaces::dropped, u"07701234567"_s, {}},
        {"Arabic-Indic with dashes", true, u"٠٧٧٠-١٢٣-٤٥٦٧"_s, "IQ", Spaces::kept, u"٠٧٧٠١٢٣٤٥٦٧"_s, {}},
        {"international", true, u"+9647701234567"_s, "IQ", Spaces::dropped, u"07701234567"_s, {}},
        {"international grouped", true, u"(+964) 770-123-4567"_s, "IQ", Spaces::kept, u"07701234567"_s, {}},
        {"international Arabic-Indic", true, u"+٩٦٤ ٧٧٠ ١٢٣ ٤٥٦٧"_s, "IQ", Spaces::kept, u"٠٧٧٠١٢٣٤٥٦٧"_s, {}},
        {"another country", true, u"+44 20 7946 0958"_s, "IQ", Spaces::kept, u"2079460958"_s, u"GB"_s},
        {"typed as the hint", false, u"0770 123 4567"_s, "IQ", Spaces::kept, grouped({u"0770", u"123", u"4567"}), {}},
        {"typed Arabic-Indic groups", false, u"٠٧٧٠ ١٢٣ ٤٥٦٧"_s, "IQ", Spaces::kept,
         grouped({u"٠٧٧٠", u"١٢٣", u"٤٥٦٧"}), {}},
        {"typed Persian groups", false, u"۰۷۷۰  ۱۲۳"_s, "IQ", Spaces::kept, grouped({u"۰۷۷۰", u"۱۲۳"}), {}},
        {"spaces dropped", false, u"0770 123 4567"_s, "IQ", Spaces::dropped, u"07701234567"_s, {}},
        {"cut at the digit count", false, u"077012345678"_s, "IQ", Spaces::kept, u"07701234567"_s, {}},
        {"cut after fifteen", false, u"1234567890123456"_s, "JO", Spaces::kept, u"123456789012345"_s, {}},
        {"letters and signs", false, u"07a7-0#"_s, "IQ", Spaces::kept, u"0770"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new field for each case, since a pasted foreign number changes the field's country.
        PhoneField field(c.region, c.spaces);
        if (c.pasted)
            field.paste(c.text);
        else
            field.type(c.text);
        EXPECT_EQ(field.edit.text(), c.shown);
        EXPECT_EQ(field.switchedTo, c.switchedTo);
    }
}

TEST(PhoneInputFilterTest, ATypedInternationalNumberKeepsItsPlusUntilWhole)
{
    PhoneField field("IQ", LimitedPhoneInputFilter::Spaces::dropped);
    // The calling code alone is not yet a number, so it has to stay as typed. When the ten further
    // digits complete it, the text is rewritten to 07701234567.
    field.type(u"+964"_s);
    EXPECT_EQ(field.edit.text(), u"+964"_s);
    field.type(u"7701234567"_s);
    EXPECT_EQ(field.edit.text(), u"07701234567"_s);
    EXPECT_TRUE(field.switchedTo.isEmpty());

    // Without an owner to follow it, another country's number stays as typed.
    QLineEdit plain;
    // setValidator() does not take ownership, so the field is passed as the filter's parent to
    // delete it.
    plain.setValidator(new LimitedPhoneInputFilter(country("IQ"), LimitedPhoneInputFilter::Spaces::kept, &plain));
    plain.insert(u"+44 7911 123456"_s);
    EXPECT_EQ(plain.text(), grouped({u"+44", u"7911", u"123456"}));
    // The "+44" in the text wins over the country passed in, so the number is not read as an Iraqi
    // one.
    EXPECT_EQ(buildPhoneE164(plain.text(), country("IQ")), u"+447911123456"_s);
}

// Where the caret stands on screen at a text position.
int caretX(QLineEdit& edit, int position)
{
    // Text positions follow the order of typing, while the x coordinate shows where that place is
    // drawn. Comparing the two reveals groups that are drawn in another order.
    edit.setCursorPosition(position);
    return edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
}

TEST(PhoneInputFilterTest, ArabicIndicGroupsShowInTheOrderTypedAndReadAsTheNumber)
{
    // The order of the groups must not depend on the language of the field.
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        PhoneField field("IQ", LimitedPhoneInputFilter::Spaces::kept);
        field.edit.setLocale(QLocale(QString::fromLatin1(language)));
        field.edit.resize(320, 40);
        field.type(u"٠٧٧٠ ١٢٣ ٤٥٦٧"_s);
        // Inside the first, second and third group, left to right.
        const int first = caretX(field.edit, 2);
        // The 13 characters are digits 0 to 3, a separator at 4, digits 5 to 7, a separator at 8
        // and digits 9 to 12. Positions 2, 7 and 11 therefore each fall inside a different group,
        // away from the separators.
        const int second = caretX(field.edit, 7);
        const int third = caretX(field.edit, 11);
        EXPECT_LT(first, second);
        EXPECT_LT(second, third);
        // The separators and the Arabic-Indic digits kept for display must not change the number
        // that is read back.
        EXPECT_EQ(buildPhoneE164(field.edit.text(), country("IQ")), u"+9647701234567"_s);
        EXPECT_TRUE(isValidPhoneNumber(field.edit.text(), country("IQ")));
    }
}

} // namespace
} // namespace orv
