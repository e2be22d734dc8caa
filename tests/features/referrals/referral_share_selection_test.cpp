// The share selection of a new referral: whole and partial visits, the
// default share, the ids sent in the order chosen, and a current visit
// shared whole following its files.
#include "features/referrals/presentation/widgets/referral_share_selection.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

Visit referralShareSelectionVisit(qint64 id, QList<qint64> files)
{
    Visit v;
    v.id = id;
    for (const qint64 f : files)
        v.attachments << VisitAttachment{.id = f, .visitId = id, .fileName = QStringLiteral("f%1").arg(f), .mimeType = {}};
    return v;
}

enum class Look { none, whole, partial };

Look lookOf(const ReferralShareSelection& s, const Visit& v)
{
    return s.isWhole(v) ? Look::whole : s.isPartial(v) ? Look::partial : Look::none;
}

TEST(ReferralShareSelectionTest, StepsAndWhatEachVisitLooksLike)
{
    const Visit current = referralShareSelectionVisit(3, {31, 32});
    const Visit past = referralShareSelectionVisit(1, {11, 12, 13});
    const Visit bare = referralShareSelectionVisit(2, {});
    enum class Step { reset, toggleVisitPast, toggleVisitCurrent, toggleVisitBare, file11, file12, file13, file31 };
    struct Case {
        std::vector<Step> steps;
        Look current, past, bare;
        bool isDefault;
        QList<qint64> visits, files;
    };
    const Case cases[] = {
        // The default share: the current visit whole.
        {{Step::reset}, Look::whole, Look::none, Look::none, true, {3}, {31, 32}},
        // A ticked file of a past visit shares that file alone: partial, its record not shared.
        {{Step::reset, Step::file12}, Look::whole, Look::partial, Look::none, false, {3}, {31, 32, 12}},
        // All its files ticked one by one: still only the files.
        {{Step::reset, Step::file13, Step::file11, Step::file12}, Look::whole, Look::partial, Look::none, false, {3},
         {31, 32, 13, 11, 12}},
        // The only file unticked again: nothing of that visit.
        {{Step::reset, Step::file11, Step::file11}, Look::whole, Look::none, Look::none, true, {3}, {31, 32}},
        // A visit ticked whole, then its files unticked: its record stays shared (partial).
        {{Step::reset, Step::toggleVisitPast, Step::file11}, Look::whole, Look::partial, Look::none, false, {3, 1},
         {31, 32, 12, 13}},
        {{Step::reset, Step::toggleVisitPast, Step::file11, Step::file12, Step::file13}, Look::whole, Look::partial,
         Look::none, false, {3, 1}, {31, 32}},
        // A partial visit's box makes it whole; again unselects it and its files.
        {{Step::reset, Step::file11, Step::toggleVisitPast}, Look::whole, Look::whole, Look::none, false, {3, 1},
         {31, 32, 11, 12, 13}},
        {{Step::reset, Step::file11, Step::toggleVisitPast, Step::toggleVisitPast}, Look::whole, Look::none, Look::none,
         true, {3}, {31, 32}},
        // Unselected and selected again: last in the order.
        {{Step::reset, Step::toggleVisitPast, Step::toggleVisitCurrent, Step::toggleVisitCurrent}, Look::whole,
         Look::whole, Look::none, false, {1, 3}, {11, 12, 13, 31, 32}},
        // A current visit trimmed is partial; a visit without files is whole when selected.
        {{Step::reset, Step::file31}, Look::partial, Look::none, Look::none, false, {3}, {32}},
        {{Step::reset, Step::toggleVisitBare}, Look::whole, Look::none, Look::whole, false, {3, 2}, {31, 32}},
    };
    for (const Case& c : cases) {
        ReferralShareSelection s;
        for (const Step step : c.steps) {
            switch (step) {
            case Step::reset: s.reset(current); break;
            case Step::toggleVisitPast: s.toggleVisit(past); break;
            case Step::toggleVisitCurrent: s.toggleVisit(current); break;
            case Step::toggleVisitBare: s.toggleVisit(bare); break;
            case Step::file11: s.toggleAttachment(past, 11); break;
            case Step::file12: s.toggleAttachment(past, 12); break;
            case Step::file13: s.toggleAttachment(past, 13); break;
            case Step::file31: s.toggleAttachment(current, 31); break;
            }
        }
        const int n = int(&c - cases);
        EXPECT_EQ(lookOf(s, current), c.current) << n;
        EXPECT_EQ(lookOf(s, past), c.past) << n;
        EXPECT_EQ(lookOf(s, bare), c.bare) << n;
        EXPECT_EQ(s.isDefault(current), c.isDefault) << n;
        EXPECT_EQ(s.sharedVisitIds(), c.visits) << n;
        EXPECT_EQ(s.sharedFileIds(), c.files) << n;
    }
}

TEST(ReferralShareSelectionTest, WithoutACurrentVisitNothingIsTheDefault)
{
    const Visit past = referralShareSelectionVisit(1, {11});
    ReferralShareSelection s;
    s.reset(std::nullopt);
    EXPECT_TRUE(s.isDefault(std::nullopt));
    EXPECT_TRUE(s.sharedVisitIds().isEmpty());
    s.toggleAttachment(past, 11);
    EXPECT_FALSE(s.isDefault(std::nullopt));
    EXPECT_TRUE(s.sharedVisitIds().isEmpty()) << "a file tick shares the file, not the visit";
    s.toggleAttachment(past, 11);
    EXPECT_TRUE(s.isDefault(std::nullopt));
    s.toggleVisit(past);
    EXPECT_EQ(s.sharedVisitIds(), QList<qint64>{1});
    s.toggleVisit(past);
    EXPECT_TRUE(s.isDefault(std::nullopt));
}

TEST(ReferralShareSelectionTest, TheSummarySaysWhatASendShares)
{
    const Visit current = referralShareSelectionVisit(3, {31, 32});
    const Visit past = referralShareSelectionVisit(1, {11, 12});
    struct Case {
        bool withCurrent;
        bool pastWhole;
        bool file11;
        QString en, ar;
    };
    const Case cases[] = {
        {false, false, false, QStringLiteral("Nothing from the patient's record will be shared."),
         QStringLiteral("لن تتم مشاركة أي شيء من سجل المريض.")},
        {false, false, true, QStringLiteral("Will share: 1 file"), QStringLiteral("ستتم مشاركة: ملف واحد")},
        {true, false, false, QStringLiteral("Will share: 1 visit record · 2 files"),
         QStringLiteral("ستتم مشاركة: سجل زيارة واحد، ملفان")},
        {true, true, false, QStringLiteral("Will share: 2 visit records · 4 files"),
         QStringLiteral("ستتم مشاركة: سجلا زيارتين، ٤ ملفات")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.en.toStdString());
        ReferralShareSelection s;
        s.reset(c.withCurrent ? std::optional<Visit>(current) : std::nullopt);
        if (c.pastWhole)
            s.toggleVisit(past);
        if (c.file11)
            s.toggleAttachment(past, 11);
        EXPECT_EQ(referralShareSummary(s, QLocale(QLocale::English)), c.en);
        EXPECT_EQ(referralShareSummary(s, QLocale(QLocale::Arabic)), c.ar);
    }
}

TEST(ReferralShareSelectionTest, AWholeCurrentVisitFollowsItsFilesATrimmedOneDoesNot)
{
    struct Case {
        bool trimmed;
        QList<qint64> after;
        QList<qint64> files;
    };
    const Case cases[] = {
        {false, {31, 32, 33}, {31, 32, 33}}, // a file added: still whole
        {false, {32}, {32}},                 // a file removed: still whole
        {false, {31, 34}, {31, 32}},         // replaced, same count: unchanged
        {true, {31, 32, 33}, {32}},          // trimmed by the user: kept
    };
    for (const Case& c : cases) {
        const Visit before = referralShareSelectionVisit(3, {31, 32});
        ReferralShareSelection s;
        s.reset(before);
        if (c.trimmed)
            s.toggleAttachment(before, 31);
        const Visit after = referralShareSelectionVisit(3, c.after);
        s.followCurrentVisit(before, after);
        EXPECT_EQ(s.sharedFileIds(), c.files) << c.after.size();
        EXPECT_EQ(s.isWhole(after), !c.trimmed) << c.after.size();
    }
    // A visit listing a file twice is whole with that file once.
    const Visit twice = referralShareSelectionVisit(4, {41, 41});
    ReferralShareSelection s;
    s.reset(twice);
    EXPECT_TRUE(s.isWhole(twice));
    EXPECT_EQ(s.sharedFileIds(), QList<qint64>{41});
    EXPECT_EQ(currentVisitIn({referralShareSelectionVisit(1, {}), twice}, 4)->id, 4);
    EXPECT_FALSE(currentVisitIn({referralShareSelectionVisit(1, {})}, 4));
}

} // namespace
} // namespace orv
