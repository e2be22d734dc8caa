/*
 * Checks how typed phone numbers are rewritten and how calls, WhatsApp chats and web links are
 * handed to the system. The number tests are tables of input and expected text. The launch tests
 * put a ScriptedLauncher in place of the system: it records each address and returns scripted
 * results, while the context's callback collects the notices meant for the user. Both lists grow
 * during a test, so a test with several launches clears them or counts on what earlier launches
 * left.
 */
#include "core/util/iraqi_phone.h"
#include "core/util/launchers.h"

#include <deque>

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

TEST(IraqiPhone, ConvertsBetweenNationalAndInternationalForms)
{
    // A leading 0 becomes +964 and spaces go, so "0770 123 4567" gives "+9647701234567";
    // Arabic-Indic and Persian digits become ASCII ones. "7701234567" has neither a leading 0 nor
    // +964 and comes back unchanged.
    const std::vector<std::pair<QString, QString>> toE164{
        {u"0770 123 4567"_s, u"+9647701234567"_s},
        {u"\u0660\u0667\u0667\u0660 \u0661\u0662\u0663 \u06F4\u06F5\u06F6\u06F7"_s, u"+9647701234567"_s},
        {u"+964 770 123 4567"_s, u"+9647701234567"_s},
        {u"7701234567"_s, u"7701234567"_s},
    };
    for (const auto& [in, out] : toE164)
        EXPECT_EQ(iraqiPhoneToE164(in), out) << in.toStdString();

    EXPECT_EQ(iraqiPhoneToLocal(u"+9647701234567"_s), u"07701234567"_s);
    // The +964 is swapped for a 0 whatever follows it, so a 0 already there stays and the result
    // starts with two.
    EXPECT_EQ(iraqiPhoneToLocal(u"+96407701234567"_s), u"007701234567"_s);
    EXPECT_EQ(iraqiPhoneToLocal(u"+1 555 0100"_s), u"+1 555 0100"_s);

    EXPECT_EQ(LocalizedPhoneDisplay::toLocalizedPhone(u"+9647701234567"_s, QLocale(u"en"_s)), u"07701234567"_s);
    // The national form comes first, "+96477" to "077", then the locale's digits, held between
    // left-to-right marks so that right-to-left text around them does not reorder them.
    EXPECT_EQ(LocalizedPhoneDisplay::toLocalizedPhone(u"+96477"_s, QLocale(u"ar"_s)),
              u"\u200E\u0660\u0667\u0667\u200E"_s);

    const std::vector<std::pair<QString, QString>> whatsApp{
        {u"009647701234567"_s, u"9647701234567"_s},
        {u"07701234567"_s, u"9647701234567"_s},
        {u"+964 770 123-4567"_s, u"9647701234567"_s},
    };
    for (const auto& [in, out] : whatsApp)
        EXPECT_EQ(whatsAppDigits(in), out) << in.toStdString();
}

// Records what was handed on and answers from a script (default: handled).
struct ScriptedLauncher final : UrlLauncher {
    QStringList opened;
    std::deque<bool> answers;
    bool open(const QUrl& address) override
    {
        opened << address.toString(QUrl::FullyEncoded);
        if (answers.empty())
            return true;
        const bool handled = answers.front();
        answers.pop_front();
        return handled;
    }
};

class LaunchersTest : public ::testing::Test {
protected:
    ScriptedLauncher launcher;
    // Held by pointer so that a test can destroy it while a context made from it is still in use.
    std::unique_ptr<QObject> screen = std::make_unique<QObject>();
    std::vector<std::pair<LaunchNotice, QString>> shown;

    LaunchContext context(const char* language = "en")
    {
        return {screen.get(), QLocale(QString::fromLatin1(language)),
                [this](LaunchNotice kind, const QString& text) { shown.emplace_back(kind, text); }};
    }
};

TEST_F(LaunchersTest, PhoneCallOpensTheNationalNumberAndWarnsWhenUnhandled)
{
    launchPhoneCall(launcher, context(), u"+964\u0667\u0667\u0660"_s);
    EXPECT_EQ(launcher.opened, QStringList{u"tel:0770"_s});
    EXPECT_TRUE(shown.empty());

    launcher.answers = {false};
    launchPhoneCall(launcher, context("ar"), u"0770"_s);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, LaunchNotice::warning);
    EXPECT_EQ(shown[0].second, u"هذا الجهاز لا يدعم الاتصال المباشر. انسخ الرقم واتصل يدوياً."_s);
}

TEST_F(LaunchersTest, PhoneCallAddressesCarryOnlyDigitsAndALeadingPlus)
{
    // A plus counts only at the front: "+44 (20)" keeps it, while "07+70?x#y" loses it along with
    // the letters and signs and gives 0770. A +964 number is dialled in its national form.
    const std::vector<std::pair<QString, QString>> cases{
        {u"0770 123-4567;phone-context=evil"_s, u"tel:07701234567"_s},
        {u"+44 (20) 7946 0958"_s, u"tel:+442079460958"_s},
        {u"07+70?x#y"_s, u"tel:0770"_s},
        {u"\u00A0+964 770\u00A0123 4567"_s, u"tel:07701234567"_s},
    };
    for (const auto& [phone, address] : cases) {
        SCOPED_TRACE(phone.toStdString());
        launcher.opened.clear();
        launchPhoneCall(launcher, context(), phone);
        EXPECT_EQ(launcher.opened, QStringList{address});
    }

    // Nothing dialable: nothing opened, the same warning as an unhandled call.
    launcher.opened.clear();
    launchPhoneCall(launcher, context(), u";,"_s);
    EXPECT_TRUE(launcher.opened.isEmpty());
    // A single notice also shows that none of the calls in the loop above warned.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, LaunchNotice::warning);
}

TEST_F(LaunchersTest, WhatsAppFallsBackToClickToChatThenReportsAnError)
{
    launcher.answers = {false, true};
    launchWhatsApp(launcher, context(), u"0770 123 4567"_s, u"https://wa.me/"_s);
    EXPECT_EQ(launcher.opened, (QStringList{u"whatsapp://send?phone=9647701234567"_s, u"https://wa.me/9647701234567"_s}));
    EXPECT_TRUE(shown.empty());

    launcher.answers = {false, false};
    launchWhatsApp(launcher, context(), u"0770"_s, u"https://wa.me"_s);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(LaunchNotice::error, u"Couldn't open WhatsApp."_s));
}

TEST_F(LaunchersTest, ExternalLinksOpenOnlyWithAnAllowedScheme)
{
    const std::vector<std::pair<QString, bool>> cases{
        {u"https://files.example.iq/a.pdf?sig=1"_s, true},
        {u"http://127.0.0.1:8765/files/a.pdf"_s, true},
        {u"http://files.example.iq/a.pdf"_s, false},
        {u"file:///C:/Windows/System32/calc.exe"_s, false},
        {u"javascript:alert(1)"_s, false},
        {u"not a url"_s, false},
    };
    for (const auto& [address, allowed] : cases) {
        launcher.opened.clear();
        shown.clear();
        launchExternalUrl(launcher, context(), address);
        EXPECT_EQ(launcher.opened.size(), allowed ? 1 : 0) << address.toStdString();
        EXPECT_EQ(shown.size(), allowed ? 0u : 1u) << address.toStdString();
    }
    // The last case is a refused one, so its notice is still in the list.
    EXPECT_EQ(shown[0].second, u"Couldn't open the link"_s);
}

TEST_F(LaunchersTest, NothingIsShownOnceTheScreenIsGone)
{
    launcher.answers = {false};
    auto ctx = context();
    // The launch below is still made; only the notice is dropped, although the scripted refusal
    // calls for one.
    screen.reset();
    launchExternalUrl(launcher, ctx, u"https://example.iq"_s);
    EXPECT_EQ(launcher.opened.size(), 1);
    EXPECT_TRUE(shown.empty());
}

} // namespace
