/*
 * Checks that LocaleCubit starts from the language code stored under "locale", or from English if
 * there is none, and that setLocale stores and emits the new code.
 */
#include "core/locale/locale_cubit.h"
#include "core/platform/preference_store.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

TEST(LocaleCubit, StartsFromTheStoredLanguageOrEnglish)
{
    MemoryPreferenceStore prefs;
    EXPECT_EQ(LocaleCubit(prefs).state(), u"en"_s);
    ASSERT_TRUE(prefs.setString(u"locale"_s, u"ar"_s));
    LocaleCubit arabic(prefs);
    EXPECT_EQ(arabic.state(), u"ar"_s);
    EXPECT_EQ(arabic.locale().language(), QLocale::Arabic);
}

TEST(LocaleCubit, StoresTheLanguageCodeAndEmitsIt)
{
    MemoryPreferenceStore prefs;
    LocaleCubit cubit(prefs);
    QStringList seen;
    auto sub = cubit.stateStream().listen([&](const QString& s) { seen << s; });
    // Only the language is kept; the region is dropped, so ar_IQ is stored as ar.
    cubit.setLocale(QLocale(QLocale::Arabic, QLocale::Iraq));
    EXPECT_EQ(prefs.getString(u"locale"_s), u"ar"_s);
    // The listener first receives the current state, then the change.
    EXPECT_EQ(seen, (QStringList{u"en"_s, u"ar"_s}));

    prefs.failWrites = true; // the language still changes for this run
    cubit.setLocale(QLocale(QLocale::English));
    EXPECT_EQ(cubit.state(), u"en"_s);
    // The store keeps the old code, so a cubit built from it later would start in Arabic.
    EXPECT_EQ(prefs.getString(u"locale"_s), u"ar"_s);
}

} // namespace
