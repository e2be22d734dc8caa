/*
 * Pins down the text the catalogues yield in English and Arabic, from the choice of a plural form
 * up to whole sentences and role labels. Plural choice has two steps: pluralCategory gives the
 * language's category for a number, and selectPluralForm turns it into a form the message defines,
 * ending at Other. The message tests reach a catalogue through AppLocalizations::of, which answers
 * with English for French, while lookupAppLocalizations throws for it. Strings are compared
 * exactly, so a wording change in a catalogue has to be matched here.
 */
#include "core/l10n/app_localizations.h"
#include "core/l10n/app_localizations_ar.h"
#include "core/l10n/app_localizations_en.h"
#include "core/l10n/clinic_role_labels.h"
#include "core/l10n/message_format.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orv {
namespace {

const QLocale kEn(QLocale::English);
const QLocale kAr(QLocale::Arabic);

// With all these forms defined no fallback takes place. Other has no flag here and is still
// returned, for example for 100 in Arabic.
const PluralForms kAllForms{.zero = true, .one = true, .two = true, .few = true, .many = true};

TEST(PluralSelection, ArabicCategoriesFollowCldr)
{
    struct Case {
        qint64 n;
        PluralForm form;
    };
    // Zero, One and Two hold for exactly 0, 1 and 2; larger numbers go by their last two digits, 3
    // to 10 being Few and 11 to 99 Many. So 103 ends in 03 and is Few, 111 ends in 11 and is Many,
    // while 1002 ends in 02 and is Other, not Two.
    const Case cases[] = {
        {0, PluralForm::Zero},   {1, PluralForm::One},    {2, PluralForm::Two},    {3, PluralForm::Few},
        {10, PluralForm::Few},   {11, PluralForm::Many},  {99, PluralForm::Many},  {100, PluralForm::Other},
        {101, PluralForm::Other}, {102, PluralForm::Other}, {103, PluralForm::Few}, {111, PluralForm::Many},
        {1000, PluralForm::Other}, {1002, PluralForm::Other}, {1011, PluralForm::Many},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pluralCategory(c.n, u"ar"), c.form) << c.n;
        EXPECT_EQ(selectPluralForm(c.n, u"ar", kAllForms), c.form) << c.n;
    }
}

TEST(PluralSelection, EnglishIsOneOrOtherButExactFormsComeFirst)
{
    EXPECT_EQ(selectPluralForm(1, u"en", kAllForms), PluralForm::One);
    EXPECT_EQ(selectPluralForm(5, u"en", kAllForms), PluralForm::Other);
    // Exact matches beat the English category, which has no zero or two.
    EXPECT_EQ(selectPluralForm(0, u"en", kAllForms), PluralForm::Zero);
    EXPECT_EQ(selectPluralForm(2, u"en", kAllForms), PluralForm::Two);
    // Without a zero form the exact match is skipped and the English category of 0, which is
    // Other, decides.
    EXPECT_EQ(selectPluralForm(0, u"en", {.one = true}), PluralForm::Other);
}

TEST(PluralSelection, MissingFormsFallBack)
{
    struct Case {
        qint64 n;
        PluralForms defined;
        PluralForm form;
    };
    // Only Two borrows from a neighbour, namely Few. One does not borrow from Two, nor Few (5)
    // from Many, nor Many (11) from Few; they go straight to Other.
    const Case cases[] = {
        {2, {.few = true}, PluralForm::Few},          // two falls back to few
        {2, {.one = true}, PluralForm::Other},        // and then to other
        {0, {.one = true, .few = true}, PluralForm::Other},
        {1, {.two = true}, PluralForm::Other},
        {5, {.many = true}, PluralForm::Other},
        {11, {.few = true}, PluralForm::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selectPluralForm(c.n, u"ar", c.defined), c.form) << c.n;
}

TEST(PluralMessages, EnglishForms)
{
    const AppLocalizations& en = AppLocalizations::of(kEn);
    EXPECT_EQ(en.clinicMembersCount(0), u"No members");
    EXPECT_EQ(en.clinicMembersCount(1), u"1 member");
    EXPECT_EQ(en.clinicMembersCount(1234), u"1234 members"); // plain digits, no grouping
    EXPECT_EQ(en.patientsResultsCount(0), u"0 results");
    EXPECT_EQ(en.patientsResultsCount(1), u"1 result");
    EXPECT_EQ(en.queueWaitedHours(1), u"Waited 1 hour");
    EXPECT_EQ(en.queueElapsedMinutes(2), u"Elapsed 2 minutes");
    // The hour and the minute are pluralised independently, so each number needs its own singular
    // and plural.
    EXPECT_EQ(en.queueWaitedHoursMinutes(1, 1), u"Waited 1 hour 1 minute");
    EXPECT_EQ(en.queueElapsedHoursMinutes(3, 15), u"Elapsed 3 hours 15 minutes");
    EXPECT_EQ(en.clinicalAgeYears(1), u"1 year");
    EXPECT_EQ(en.clinicalAgeMonths(7), u"7 months");
}

TEST(PluralMessages, ArabicForms)
{
    const AppLocalizations& ar = AppLocalizations::of(kAr);
    struct Case {
        QString actual;
        QString expected;
    };
    // The noun changes with the category: 11 and 103 take different forms of "member", while 100
    // and 102 share one. The dual also depends on the verb, so "waited" and "elapsed" spell two
    // hours differently and cannot share a fragment.
    const Case cases[] = {
        {ar.queueWaitedHours(0), QStringLiteral("انتظر 0 ساعة")}, // zero category, no zero form
        {ar.queueWaitedHours(2), QStringLiteral("انتظر ساعتين")},
        {ar.queueElapsedHours(2), QStringLiteral("مضت ساعتان")},
        {ar.clinicMembersCount(0), QStringLiteral("لا أعضاء")},
        {ar.clinicMembersCount(11), QStringLiteral("11 عضوًا")},
        {ar.clinicMembersCount(100), QStringLiteral("100 عضو")},
        {ar.clinicMembersCount(102), QStringLiteral("102 عضو")},
        {ar.clinicMembersCount(103), QStringLiteral("103 أعضاء")},
        {ar.patientsResultsCount(0), QStringLiteral("لا نتائج")},
        {ar.clinicalAgeYears(5), QStringLiteral("5 سنوات")},
        {ar.clinicalAgeMonths(14), QStringLiteral("14 شهراً")},
        {ar.queueElapsedHoursMinutes(2, 2), QStringLiteral("مضت ساعتان ودقيقتان")},
        {ar.queueWaitedHoursMinutes(2, 2), QStringLiteral("انتظر ساعتين ودقيقتين")},
        {ar.queueWaitedHoursMinutes(3, 1), QStringLiteral("انتظر 3 ساعات ودقيقة")},
        {ar.queueWaitedHoursMinutes(1, 12), QStringLiteral("انتظر ساعة و12 دقيقة")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(CatalogueLookup, FindsBothLanguagesAndRefusesOthers)
{
    EXPECT_EQ(AppLocalizations::of(kAr).localeName(), u"ar");
    EXPECT_EQ(AppLocalizations::of(u"en").localeName(), u"en");
    // The region plays no part in the lookup: ar_IQ finds the ar catalogue.
    EXPECT_EQ(AppLocalizations::of(QLocale(QStringLiteral("ar_IQ"))).localeName(), u"ar");
    EXPECT_EQ(AppLocalizations::of(QLocale(QLocale::French)).localeName(), u"en");

    // The returned owner is a temporary that lives until the end of the full expression, so the
    // raw pointer from get() is valid for the cast but must not be kept.
    EXPECT_NE(dynamic_cast<AppLocalizationsAr*>(lookupAppLocalizations(kAr).get()), nullptr);
    EXPECT_NE(dynamic_cast<AppLocalizationsEn*>(lookupAppLocalizations(QLocale(QStringLiteral("en_GB"))).get()),
              nullptr);

    EXPECT_TRUE(AppLocalizations::isSupported(kEn));
    EXPECT_FALSE(AppLocalizations::isSupported(QLocale(QLocale::French)));
    try {
        lookupAppLocalizations(QLocale(QLocale::French));
        // Reached only if nothing was thrown. FAIL also returns from the test, so the checks below
        // are then not run.
        FAIL() << "French has no catalogue";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("fr"), std::string::npos) << e.what();
    }
    const auto supported = AppLocalizations::supportedLocales();
    // An assertion rather than an expectation, because the next lines index into the list. The
    // order, English first, is part of what is checked.
    ASSERT_EQ(supported.size(), 2);
    EXPECT_EQ(supported[0].language(), QLocale::English);
    EXPECT_EQ(supported[1].language(), QLocale::Arabic);
}

TEST(ClinicRoles, LabelsOfKnownAndOtherKeys)
{
    // Known keys match in any letter case and are translated.
    EXPECT_EQ(clinicRoleLabel(kEn, QStringLiteral("DocTor")), u"Doctor");
    EXPECT_EQ(clinicRoleLabel(kAr, QStringLiteral("DOCTOR")), QStringLiteral("طبيب"));
    EXPECT_EQ(clinicRoleLabel(kAr, QStringLiteral("medical_assistant")), QStringLiteral("مساعد طبي"));
    EXPECT_EQ(clinicRoleLabel(kEn, QStringLiteral("secretary")), u"Secretary");
    // An unknown key is made readable instead: underscores become spaces and the first letter is
    // raised, while the other letters keep their case. The next check shows the same result under
    // Arabic, with no translation.
    EXPECT_EQ(clinicRoleLabel(kEn, QStringLiteral("head_of_NURSING")), u"Head of NURSING");
    EXPECT_EQ(clinicRoleLabel(kAr, QStringLiteral("lab_tech")), u"Lab tech");
    EXPECT_EQ(clinicRoleLabel(kEn, QString()), QString());
}

TEST(ClinicRoles, DisplayNameFollowsTheLanguage)
{
    const QString ar = QStringLiteral("مدير");
    EXPECT_EQ(clinicRoleDisplayName(kEn, ar, QStringLiteral("Manager")), u"Manager");
    // The fallback goes one way: English shows the Arabic name when the English one is empty, but
    // Arabic with an empty Arabic name stays empty, as the last check shows.
    EXPECT_EQ(clinicRoleDisplayName(kEn, ar, QString()), ar);
    EXPECT_EQ(clinicRoleDisplayName(kAr, ar, QStringLiteral("Manager")), ar);
    EXPECT_EQ(clinicRoleDisplayName(kAr, QString(), QStringLiteral("Manager")), QString());
}

} // namespace
} // namespace orv
