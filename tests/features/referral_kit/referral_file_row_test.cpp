// The kit's file row as both referral features build it: a picture whose
// first link failed shows the retry icon, and a tap asks again, forced.
#include "features/lab_referrals/presentation/widgets/lab_referral_card.h"
#include "features/referrals/presentation/widgets/referral_replies.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace Qt::StringLiterals;

// Answers the row's link requests in order, noting whether each was forced.
struct ScriptedLinks {
    // Answers are taken from the front, so the first request gets the first entry. A request past
    // the end gets nullopt, the same as a link that failed.
    QList<std::optional<QString>> answers;
    QList<bool> forced;

    // The link comes in by value and lives in the coroutine's own frame, so the task does not
    // depend on the list entry it was taken from.
    static QCoro::Task<std::optional<QString>> answer(std::optional<QString> link) { co_return link; }
    ReferralAnswerFileRow::ResolveUrl resolver()
    {
        // The lambda keeps a pointer to this object, so it may be called only while the object
        // lives at the same address. It is no coroutine itself: the force flag is noted as soon as
        // the row asks.
        return [this](bool force) {
            forced << force;
            return answer(answers.isEmpty() ? std::nullopt : answers.takeFirst());
        };
    }
};

QCoro::Task<std::optional<QImage>> referralKitPicture(QString)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    // A QImage built from a size has uninitialised pixels, so they are filled before use.
    image.fill(Qt::red);
    co_return image;
}

void referralKitSettle()
{
    // Handling one event can post another, so a single pass may stop before the row has its answer
    // and its new tile.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

TEST(ReferralFileRowTest, ATapOnAPictureWhoseLinkFailedRetriesTheLinkInBothFeatures)
{
    using Make = std::function<ReferralAnswerFileRow*(ReferralAnswerFileRow::ResolveUrl, QWidget*)>;
    using Tap = std::function<void(ReferralAnswerFileRow*)>;
    const Tap tile = [](ReferralAnswerFileRow* row) {
        QTest::mouseClick(row->tileWidget(), Qt::LeftButton, {}, row->tileWidget()->rect().center());
    };
    // Each case pairs a way to build the row with a way to tap it. The lab row is tapped on its
    // tile and through activate(), the reply row on its tile.
    const struct {
        const char* feature;
        const char* tap;
        Make make;
        Tap retry;
    } cases[] = {
        {"lab result", "tile",
         [](ReferralAnswerFileRow::ResolveUrl resolve, QWidget* parent) {
             return new LabAttachmentRow({7, u"film.png"_s}, std::nullopt, std::move(resolve), {}, parent);
         },
         tile},
        {"lab result", "row",
         [](ReferralAnswerFileRow::ResolveUrl resolve, QWidget* parent) {
             return new LabAttachmentRow({7, u"film.png"_s}, std::nullopt, std::move(resolve), {}, parent);
         },
         [](ReferralAnswerFileRow* row) { static_cast<LabAttachmentRow*>(row)->activate(); }},
        {"doctor reply", "tile",
         [](ReferralAnswerFileRow::ResolveUrl resolve, QWidget* parent) {
             // The name "scan" has no extension, so here only the stated image/png tells that the
             // file is a picture.
             return new ReferralReplyFileRow({7, u"scan"_s, u"image/png"_s, u"Dr. Samir"_s}, std::nullopt,
                                             std::move(resolve), referralKitPicture, parent);
         },
         tile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + ", tap on the " + c.tap);
        QWidget window;
        window.resize(300, 60);
        // The first request fails and the second gets a link, so the picture can appear only if
        // the row asks again.
        ScriptedLinks links{{std::nullopt, u"https://files.example/7?sig=1"_s}, {}};
        ReferralAnswerFileRow* row = c.make(links.resolver(), &window);
        // The window has no layout, so the row needs a size by hand before its tile can be clicked
        // at its centre.
        row->resize(280, 44);
        window.show();
        referralKitSettle();
        ASSERT_EQ(links.forced, QList<bool>{false}) << "the first thumbnail asks once, from the cache";
        EXPECT_EQ(row->tile(), ReferralAnswerFileRow::Tile::noLink);

        c.retry(row);
        referralKitSettle();
        // The whole list is compared, so a second forced request from one tap would fail here too.
        EXPECT_EQ(links.forced, (QList<bool>{false, true})) << "the retry asks again, forced";
        EXPECT_EQ(row->url(), u"https://files.example/7?sig=1"_s);
        EXPECT_EQ(row->tile(), ReferralAnswerFileRow::Tile::image);
    }
}

} // namespace
} // namespace orv
