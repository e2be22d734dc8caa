/*
 * Drives the holder through visit title changes: following an accepted complaint, clearing a typed
 * name, retrying after failures and renaming by hand. Each test opens a page over a scripted
 * patient file, adds events and moves virtual time, then compares the page state with the calls
 * the fake repository recorded. Retries happen when the test advances the clock, so their delays
 * are checked to the millisecond.
 */
#include "features/active_visit/active_visit_fakes.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;
using namespace test::visit;

// Visit 2 open (following its complaint unless named), visit 1 closed.
class VisitTitlesTest : public ActiveVisitFixture {
protected:
    // Scripts a fresh file and starts the page on it, and may be called again within a test. It
    // leaves titleCalls alone, so a test that counts those calls after a second load clears them
    // itself.
    void load(bool named, QStringList rights = {QStringLiteral("visit.rename")})
    {
        Visit open = visit(2, kNine);
        open.title = QStringLiteral("Fever");
        // This time is what marks a visit as named by hand; without it the title follows the
        // complaint.
        if (named)
            open.titleOverriddenAt = kNine;
        Visit past = visit(1, kNine.addDays(-3), true);
        past.title = QStringLiteral("Check-up");
        patients->files.push_back(file({open, past}));
        // The profile right is added in every case, so passing an empty list takes away just the
        // right to rename.
        QStringList all = rights;
        all << QStringLiteral("patient.read_profile");
        preferences->saveClinic({.id = 3, .permissions = all});
        start(true, std::nullopt);
        // Forgets the opening load, so the counts in the tests start with the reload.
        patients->fileLoads = 0;
    }
    // Gives no value when the visit is not on the page, so a missing visit cannot pass for one
    // with an empty title.
    std::optional<QString> titleOf(qint64 id) const
    {
        for (const auto& v : page().patient.visits)
            if (v.id == id)
                return v.title;
        return std::nullopt;
    }
};

TEST_F(VisitTitlesTest, AcceptedComplaintReloadsRestoresOrRaisesTheNotice)
{
    // The reload's answer lacks visit 1 and holds a visit unknown to the page.
    Visit renamed = visit(2, kNine);
    renamed.title = QStringLiteral("Cough");
    Visit stranger = visit(8, kNine);
    stranger.title = QStringLiteral("Other");

    load(false);
    // Scripted after load() has used its own file, so this one answers the reload.
    patients->files.push_back(file({renamed, stranger}));
    bloc.add(ActiveVisitPresentingComplaintAccepted{});
    time.flush();
    EXPECT_EQ(patients->fileLoads, 1);
    EXPECT_EQ(titleOf(2), QStringLiteral("Cough"));
    // The reload updates titles of visits the page already has: visit 1 stays although the answer
    // lacks it, and visit 8 is not added, which keeps the size at 2.
    EXPECT_EQ(titleOf(1), QStringLiteral("Check-up"));
    EXPECT_EQ(page().patient.visits.size(), 2);
    EXPECT_TRUE(patients->titleCalls.isEmpty());

    // Named, with the right: the name is cleared so the title follows again.
    load(true);
    bloc.add(ActiveVisitPresentingComplaintAccepted{});
    time.flush();
    ASSERT_EQ(patients->titleCalls.size(), 1);
    // A title without a value is the request to clear the name.
    EXPECT_EQ(patients->titleCalls.first(), (std::pair<qint64, std::optional<QString>>{2, std::nullopt}));
    EXPECT_EQ(titleOf(2), QStringLiteral("Cough"));
    EXPECT_FALSE(page().titleLockedNoticeVisitId);

    // Named, without it: only the notice.
    patients->titleCalls.clear();
    load(true, {});
    bloc.add(ActiveVisitPresentingComplaintAccepted{});
    time.flush();
    EXPECT_TRUE(patients->titleCalls.isEmpty());
    // The notice holds the id of the visit it is about, and dismissing it empties the field again.
    EXPECT_EQ(page().titleLockedNoticeVisitId, 2);
    EXPECT_EQ(titleOf(2), QStringLiteral("Fever"));
    bloc.add(ActiveVisitVisitTitleNoticeDismissed{});
    EXPECT_FALSE(page().titleLockedNoticeVisitId);
    EXPECT_FALSE(page().titleRestoreFailedVisitId);
}

TEST_F(VisitTitlesTest, AcceptedComplaintDoesNothingWithoutACurrentVisitOrOnASeededPage)
{
    // Only closed visits.
    patients->files.push_back(file({visit(1, kNine, true)}));
    start(true, std::nullopt);
    patients->fileLoads = 0;
    bloc.add(ActiveVisitPresentingComplaintAccepted{});
    time.flush();
    EXPECT_EQ(patients->fileLoads, 0);

    // Seeded: the file was refused.
    patients->fallback = fail(failure("DOCTOR_REQUIRED"));
    // The refused load leaves the page with the seed's data, so there is no file to reload. The
    // refused attempt counts as a load too, hence the reset below.
    start(false, kSeed);
    ASSERT_TRUE(page().seeded);
    patients->fileLoads = 0;
    bloc.add(ActiveVisitPresentingComplaintAccepted{});
    time.flush();
    EXPECT_EQ(patients->fileLoads, 0);
    EXPECT_TRUE(patients->titleCalls.isEmpty());
}

TEST_F(VisitTitlesTest, ReloadTriesThreeTimesOneAndThreeSecondsApart)
{
    load(false);
    patients->fallback = fail(Failure::network());
    bloc.add(ActiveVisitPresentingComplaintAccepted{});
    // Runs what is due now without moving the clock. The tries then fall at 0 s, 1 s and 4 s, and
    // each wait is checked one millisecond before its end and at its end.
    time.advance(0ms);
    EXPECT_EQ(patients->fileLoads, 1);
    time.advance(999ms);
    EXPECT_EQ(patients->fileLoads, 1);
    time.advance(1ms);
    EXPECT_EQ(patients->fileLoads, 2);
    time.advance(2999ms);
    EXPECT_EQ(patients->fileLoads, 2);
    time.advance(1ms);
    EXPECT_EQ(patients->fileLoads, 3);
    // An hour without a fourth load shows that the holder has given up; the old title stays.
    time.advance(1h);
    EXPECT_EQ(patients->fileLoads, 3);
    EXPECT_EQ(titleOf(2), QStringLiteral("Fever"));
}

TEST_F(VisitTitlesTest, RestoreRetriesOnceAfterTwoSecondsThenRaisesTheNotice)
{
    struct Case {
        const char* name;
        int failures;
        bool notice;
        const char* title;
    };
    // With one failure the first call fails and the second clears the name. With two, both calls
    // fail, the title stays and the notice is raised. Either way the scripted failures are used up
    // before the next case.
    const Case cases[] = {{"second try works", 1, false, "Cough"}, {"both fail", 2, true, "Fever"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        patients->titleCalls.clear();
        load(true);
        for (int i = 0; i < c.failures; ++i)
            patients->titleFailures.push_back(Failure::network());
        bloc.add(ActiveVisitPresentingComplaintAccepted{});
        time.advance(0ms);
        EXPECT_EQ(patients->titleCalls.size(), 1);
        time.advance(1999ms);
        EXPECT_EQ(patients->titleCalls.size(), 1);
        time.advance(1ms);
        EXPECT_EQ(patients->titleCalls.size(), 2);
        time.flush();
        EXPECT_EQ(patients->titleCalls.size(), 2);
        EXPECT_EQ(page().titleRestoreFailedVisitId.has_value(), c.notice);
        EXPECT_EQ(titleOf(2), QString::fromLatin1(c.title));
        // A failed restore is reported through its own field and does not show as a failed rename.
        EXPECT_EQ(page().visitTitleStatus, VisitTitleStatus::idle);
    }
}

TEST_F(VisitTitlesTest, RenameSendsTrimmedTitlesOnlyWithTheRight)
{
    load(false);
    // Keeps a save under way for a second, so that the saving status can be seen and a second edit
    // can arrive during it.
    patients->titleDelay = 1s;
    // Blanks and unknown visits are never sent.
    bloc.add(ActiveVisitVisitTitleEdited{2, QStringLiteral("   ")});
    bloc.add(ActiveVisitVisitTitleEdited{99, QStringLiteral("Flu")});
    time.advance(0ms);
    EXPECT_TRUE(patients->titleCalls.isEmpty());

    // A visit still following its complaint is pinned even under its own title.
    bloc.add(ActiveVisitVisitTitleEdited{2, QStringLiteral("  Fever ")});
    time.advance(0ms);
    EXPECT_EQ(page().visitTitleStatus, VisitTitleStatus::saving);
    // An edit that arrives during a save is dropped, not queued: after the second has passed there
    // is still one call.
    bloc.add(ActiveVisitVisitTitleEdited{1, QStringLiteral("Dropped")});
    time.advance(1s);
    ASSERT_EQ(patients->titleCalls.size(), 1);
    EXPECT_EQ(patients->titleCalls.first(), (std::pair<qint64, std::optional<QString>>{2, QStringLiteral("Fever")}));
    EXPECT_EQ(page().visitTitleStatus, VisitTitleStatus::idle);
    EXPECT_TRUE(page().patient.visits.first().titleOverriddenAt);

    // The same name on a named visit sends nothing; a failure is the error status.
    bloc.add(ActiveVisitVisitTitleEdited{2, QStringLiteral("Fever")});
    time.advance(0ms);
    EXPECT_EQ(patients->titleCalls.size(), 1);
    patients->titleFailures.push_back(Failure::network());
    // Visit 1 is closed, yet it can be renamed. The call fails here, so its title stays as it was.
    bloc.add(ActiveVisitVisitTitleEdited{1, QStringLiteral("Flu")});
    time.advance(1s);
    EXPECT_EQ(page().visitTitleStatus, VisitTitleStatus::error);
    EXPECT_EQ(titleOf(1), QStringLiteral("Check-up"));

    // Without "visit.rename" an edit is ignored.
    patients->titleCalls.clear();
    load(false, {});
    bloc.add(ActiveVisitVisitTitleEdited{2, QStringLiteral("Flu")});
    time.flush();
    EXPECT_TRUE(patients->titleCalls.isEmpty());
}

} // namespace
} // namespace orv
