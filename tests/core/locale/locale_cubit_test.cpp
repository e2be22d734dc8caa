#include "core/locale/locale_cubit.h"

#include <QHash>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

struct FakePreferences final : StringPreferences {
    QHash<QString, QString> values;
    bool failWrites = false;
    std::optional<QString> getString(const QString& key) const override
    {
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key);
    }
    QCoro::Task<> setString(const QString& key, const QString& value) override
    {
        if (failWrites)
            throw std::runtime_error("disk full");
        values.insert(key, value);
        co_return;
    }
};

TEST(LocaleCubit, StartsFromTheStoredLanguageOrEnglish)
{
    FakePreferences prefs;
    EXPECT_EQ(LocaleCubit(prefs).state(), u"en"_s);
    prefs.values.insert(u"locale"_s, u"ar"_s);
    LocaleCubit arabic(prefs);
    EXPECT_EQ(arabic.state(), u"ar"_s);
    EXPECT_EQ(arabic.locale().language(), QLocale::Arabic);
}

TEST(LocaleCubit, StoresTheLanguageCodeAndEmitsIt)
{
    FakePreferences prefs;
    LocaleCubit cubit(prefs);
    QStringList seen;
    auto sub = cubit.stateStream().listen([&](const QString& s) { seen << s; });
    cubit.setLocale(QLocale(QLocale::Arabic, QLocale::Iraq));
    EXPECT_EQ(prefs.values.value(u"locale"_s), u"ar"_s);
    EXPECT_EQ(seen, (QStringList{u"en"_s, u"ar"_s}));

    prefs.failWrites = true; // the language still changes for this run
    cubit.setLocale(QLocale(QLocale::English));
    EXPECT_EQ(cubit.state(), u"en"_s);
    EXPECT_EQ(prefs.values.value(u"locale"_s), u"ar"_s);
}

} // namespace
