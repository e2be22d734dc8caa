// A referral's state and urgency: label, hint and colours in both
// languages and both looks, as one table each.
#include "features/referrals/presentation/widgets/referral_badges.h"

#include "core/l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace Qt::StringLiterals;

TEST(ReferralBadgesTest, EachStateHasItsLabelHintAndTone)
{
    // Both languages are looked up by explicit locale, so the expected texts do not depend on the
    // machine's settings.
    const auto en = lookupAppLocalizations(QLocale(QLocale::English));
    const auto ar = lookupAppLocalizations(QLocale(QLocale::Arabic));
    struct Case {
        ReferralState state;
        QString label, arLabel, hint;
        // A pointer to a palette method rather than a finished colour, so that one row of the
        // table serves both the light and the dark palette.
        Qv2Pill (Qv2Palette::*tone)() const;
    };
    const Case cases[] = {
        {ReferralState::sent, u"Sent"_s, u"أُرسلت"_s, u"Sent — waiting for the doctor to open the link."_s, &Qv2Palette::pillBlue},
        {ReferralState::opened, u"Opened"_s, u"فُتحت"_s, u"The doctor opened the referral."_s, &Qv2Palette::pillBlue},
        {ReferralState::active, u"Active"_s, u"نشطة"_s, u"The doctor verified and is viewing the shared record."_s,
         &Qv2Palette::pillBlue},
        {ReferralState::inProgress, u"Replied"_s, u"تم الرد"_s, u"The doctor sent notes or files back."_s, &Qv2Palette::pillPaid},
        {ReferralState::declined, u"Declined"_s, u"مرفوضة"_s, u"The doctor declined this referral."_s, &Qv2Palette::pillRed},
        {ReferralState::revoked, u"Cancelled"_s, u"ملغاة"_s, u"You cancelled this referral."_s, &Qv2Palette::neutralChip},
        {ReferralState::expired, u"Expired"_s, u"منتهية"_s, u"The referral link has expired."_s, &Qv2Palette::pillAmber},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(referralStatusLabel(*en, c.state), c.label);
        EXPECT_EQ(referralStatusLabel(*ar, c.state), c.arLabel);
        EXPECT_EQ(referralStatusHint(*en, c.state), c.hint);
        // The Arabic hint only has to exist; its wording is not compared, unlike the English one.
        EXPECT_FALSE(referralStatusHint(*ar, c.state).isEmpty());
        for (const bool dark : {false, true}) {
            // Calls the method named by the case on a palette of this look. For declined and dark
            // this is Qv2Palette(true).pillRed().
            const Qv2Pill want = (Qv2Palette(dark).*c.tone)();
            const Qv2Pill got = referralStatusToneColors(c.state, dark);
            // Background and text colour are compared apart, since a wrong pair could still share
            // one of them. The label and the look in the message tell which round failed.
            EXPECT_EQ(got.bg, want.bg) << c.label.toStdString() << dark;
            EXPECT_EQ(got.fg, want.fg) << c.label.toStdString() << dark;
        }
    }
    // A state the client does not know: as the service wrote it, neutral, never "Sent".
    EXPECT_EQ(referralStatusLabel(*en, ReferralState::unknown, u"archived"_s), u"archived"_s);
    // With no word from the service to show, the label falls back to a fixed text in the user's
    // language.
    EXPECT_EQ(referralStatusLabel(*en, ReferralState::unknown), u"Status not known"_s);
    EXPECT_EQ(referralStatusLabel(*ar, ReferralState::unknown), u"حالة غير معروفة"_s);
    // The hint takes no word from the service, so it explains the unknown state in general terms.
    EXPECT_EQ(referralStatusHint(*en, ReferralState::unknown), u"The service sent a state this version does not know."_s);
    for (const bool dark : {false, true})
        EXPECT_EQ(referralStatusToneColors(ReferralState::unknown, dark).bg, Qv2Palette(dark).neutralChip().bg);
    // The widget must pass the service's word on to its label, not only the free function. No
    // locale is set, as that word is shown untranslated.
    ReferralStatusBadge badge(ReferralState::unknown, u"archived"_s);
    EXPECT_EQ(badge.label(), u"archived"_s);
}

TEST(ReferralBadgesTest, UrgencyLabelsAndTones)
{
    const auto en = lookupAppLocalizations(QLocale(QLocale::English));
    const auto ar = lookupAppLocalizations(QLocale(QLocale::Arabic));
    struct Case {
        ReferralUrgency urgency;
        QString label, arLabel;
        // As with the states, the method is called on each palette, so low is checked against
        // pillPaid in light and in dark.
        Qv2Pill (Qv2Palette::*tone)() const;
    };
    const Case cases[] = {
        {ReferralUrgency::low, u"Low"_s, u"منخفضة"_s, &Qv2Palette::pillPaid},
        {ReferralUrgency::normal, u"Normal"_s, u"عادية"_s, &Qv2Palette::pillBlue},
        {ReferralUrgency::urgent, u"URGENT"_s, u"عاجلة"_s, &Qv2Palette::pillRed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(referralUrgencyLabel(*en, c.urgency), c.label);
        EXPECT_EQ(referralUrgencyLabel(*ar, c.urgency), c.arLabel);
        for (const bool dark : {false, true})
            EXPECT_EQ(referralUrgencyToneColors(c.urgency, dark).bg, (Qv2Palette(dark).*c.tone)().bg);
    }
    ReferralUrgencyTag urgent(ReferralUrgency::urgent);
    // The tag's label follows its locale, so English is set before the text is compared.
    urgent.setLocale(QLocale(QLocale::English));
    EXPECT_EQ(urgent.label(), u"URGENT"_s);
    // Urgent must stand out by its weight as well as its colour. Only the order is checked, so the
    // exact weights may change.
    EXPECT_GT(urgent.textWeight(), ReferralUrgencyTag(ReferralUrgency::low).textWeight());

    // An urgency the client does not know is never shown as normal.
    ReferralUrgencyTag odd(ReferralUrgency::unknown, u"URGENT"_s);
    // The service's word is shown as it came, but it is not read as an urgency: even "URGENT" gets
    // the weight of a normal tag, as the next check shows.
    EXPECT_EQ(odd.label(), u"URGENT"_s);
    EXPECT_EQ(odd.textWeight(), ReferralUrgencyTag(ReferralUrgency::normal).textWeight());
    // Without a word the label says that the urgency is not stated, so a reader does not take it
    // for normal.
    EXPECT_EQ(referralUrgencyLabel(*en, ReferralUrgency::unknown), u"Urgency not stated"_s);
    // A word of spaces only counts as no word; otherwise the tag would look empty.
    EXPECT_EQ(referralUrgencyLabel(*ar, ReferralUrgency::unknown, u"  "_s), u"الأولوية غير محددة"_s);
    for (const bool dark : {false, true})
        EXPECT_EQ(referralUrgencyToneColors(ReferralUrgency::unknown, dark).bg, Qv2Palette(dark).neutralChip().bg);
}

} // namespace
} // namespace orv
