#include "core/util/iraqi_phone.h"
#include "core/util/launchers.h"

#include "support/task_runner.h"

#include <deque>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

TEST(IraqiPhone, ConvertsBetweenNationalAndInternationalForms)
{
    const std::vector<std::pair<QString, QString>> toE164{
        {u"0770 123 4567"_s, u"+9647701234567"_s},
        {u"\u0660\u0667\u0667\u0660 \u0661\u0662\u0663 \u06F4\u06F5\u06F6\u06F7"_s, u"+9647701234567"_s},
        {u"+964 770 123 4567"_s, u"+9647701234567"_s},
        {u"7701234567"_s, u"7701234567"_s},
    };
    for (const auto& [in, out] : toE164)
        EXPECT_EQ(iraqiPhoneToE164(in), out) << in.toStdString();

    EXPECT_EQ(iraqiPhoneToLocal(u"+9647701234567"_s), u"07701234567"_s);
    EXPECT_EQ(iraqiPhoneToLocal(u"+96407701234567"_s), u"007701234567"_s);
    EXPECT_EQ(iraqiPhoneToLocal(u"+1 555 0100"_s), u"+1 555 0100"_s);

    EXPECT_EQ(LocalizedPhoneDisplay::toLocalizedPhone(u"+9647701234567"_s, QLocale(u"en"_s)), u"07701234567"_s);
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
struct FakeOpener final : LinkOpener {
    QStringList opened;
    std::deque<int> answers; // 1 handled, 0 not handled, -1 throws
    QCoro::Task<bool> openExternal(const QUrl& address) override
    {
        opened << address.toString(QUrl::FullyEncoded);
        const int answer = answers.empty() ? 1 : answers.front();
        if (!answers.empty())
            answers.pop_front();
        if (answer < 0)
            throw std::runtime_error("no handler");
        co_return answer == 1;
    }
};

class LaunchersTest : public ::testing::Test {
protected:
    FakeOpener opener;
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
    test::await(launchPhoneCall(opener, context(), u"+964\u0667\u0667\u0660"_s));
    EXPECT_EQ(opener.opened, QStringList{u"tel:0770"_s});
    EXPECT_TRUE(shown.empty());

    opener.answers = {0};
    test::await(launchPhoneCall(opener, context("ar"), u"0770"_s));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, LaunchNotice::warning);
    EXPECT_EQ(shown[0].second, u"هذا الجهاز لا يدعم الاتصال المباشر. انسخ الرقم واتصل يدوياً."_s);
}

TEST_F(LaunchersTest, WhatsAppFallsBackToClickToChatThenReportsAnError)
{
    opener.answers = {0, 1};
    test::await(launchWhatsApp(opener, context(), u"0770 123 4567"_s, u"https://wa.me/"_s));
    EXPECT_EQ(opener.opened, (QStringList{u"whatsapp://send?phone=9647701234567"_s, u"https://wa.me/9647701234567"_s}));
    EXPECT_TRUE(shown.empty());

    opener.answers = {-1, 0};
    test::await(launchWhatsApp(opener, context(), u"0770"_s, u"https://wa.me"_s));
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
        opener.opened.clear();
        shown.clear();
        test::await(launchExternalUrl(opener, context(), address));
        EXPECT_EQ(opener.opened.size(), allowed ? 1 : 0) << address.toStdString();
        EXPECT_EQ(shown.size(), allowed ? 0u : 1u) << address.toStdString();
    }
    EXPECT_EQ(shown[0].second, u"Couldn't open the link"_s);
}

TEST_F(LaunchersTest, NothingIsShownOnceTheScreenIsGone)
{
    opener.answers = {0};
    auto ctx = context();
    screen.reset();
    test::await(launchExternalUrl(opener, ctx, u"https://example.iq"_s));
    EXPECT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(shown.empty());
}

} // namespace
