// A language switch reaches every screen of the signed-in client without
// rebuilding it: the shell's six tabs (kept alive behind the one shown), the
// notifications panel and a visit opened over them with each of its tabs.
// Every screen switched as a user switches shows what the same screen built
// in the new language shows, in both directions.
#include "signed_in_shell.h"
#include "visible_texts.h"

#include <map>

namespace orv {
namespace {

const QLocale kEnglish(QLocale::English);
const QLocale kArabic(QLocale::Arabic);

class ShellLanguageSweepTest : public test::SignedInShell {
protected:
    // Everything the walk shows, screen by screen.
    std::map<QString, QStringList> walk()
    {
        std::map<QString, QStringList> seen;
        eachScreen([&](const QString& screen) { seen[screen] = visibleTexts(*window, true); });
        return seen;
    }

    // Each screen opened in one language, switched to the other, and
    // compared with the client opened in that language.
    void sweep(const QLocale& from, const QLocale& to)
    {
        openClient(from);
        showEverything();
        language(to);
        const std::map<QString, QStringList> switched = walk();
        closeClient();

        openClient(to);
        showEverything();
        const std::map<QString, QStringList> built = walk();
        closeClient();

        ASSERT_EQ(switched.size(), built.size());
        for (const auto& [screen, texts] : built) {
            const QStringList diff = textDifferences(switched.at(screen), texts);
            EXPECT_TRUE(diff.isEmpty()) << screen.toStdString() << ":\n" << diff.join(u'\n').toStdString();
        }
    }
};

TEST_F(ShellLanguageSweepTest, EveryScreenOfTheShellAndAVisitFollowsASwitchFromEnglishToArabic)
{
    sweep(kEnglish, kArabic);
}

TEST_F(ShellLanguageSweepTest, EveryScreenOfTheShellAndAVisitFollowsASwitchFromArabicToEnglish)
{
    sweep(kArabic, kEnglish);
}

} // namespace
} // namespace orv
