#include "core/theme/motion.h"
#include "core/widgets/cross_fade_switcher.h"
#include "support/layout_check.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orv {
namespace {

// A window whose column holds the switcher above a fixed footer, so the
// switcher gets exactly the height it asks for.
class CrossFadeSwitcherTest : public ::testing::Test {
protected:
    CrossFadeSwitcherTest()
    {
        auto* col = new QVBoxLayout(&window);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        switcher = new CrossFadeSwitcher(&window);
        col->addWidget(switcher);
        col->addStretch(1);
        small = page(40);
        tall = page(120);
        switcher->addPage(small);
        switcher->addPage(tall);
        window.resize(300, 400);
        window.show();
        test::settleLayouts();
    }
    void TearDown() override { Motion::setEnabled(true); }

    QWidget* page(int height)
    {
        auto* p = new QWidget(switcher);
        p->setFixedHeight(height);
        return p;
    }
    static double opacity(const QWidget* w)
    {
        const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(w->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    }

    QWidget window;
    CrossFadeSwitcher* switcher = nullptr;
    QWidget* small = nullptr;
    QWidget* tall = nullptr;
};

TEST_F(CrossFadeSwitcherTest, WithoutMotionAChangeIsImmediateAndTheHeightFollowsThePageShown)
{
    Motion::setEnabled(false);
    EXPECT_EQ(switcher->currentPage(), small);
    EXPECT_TRUE(small->isVisible());
    EXPECT_FALSE(tall->isVisible());
    EXPECT_EQ(switcher->height(), 40);

    switcher->setCurrentPage(tall);
    test::settleLayouts();
    EXPECT_FALSE(small->isVisible());
    EXPECT_TRUE(tall->isVisible());
    EXPECT_EQ(switcher->leavingPage(), nullptr);
    EXPECT_EQ(switcher->height(), 120);
    EXPECT_EQ(tall->geometry(), QRect(0, 0, 300, 120));

    // The page shown grows and shrinks; the switcher with it.
    tall->setFixedHeight(150);
    test::settleLayouts();
    EXPECT_EQ(switcher->height(), 150);
    switcher->setCurrentPage(small);
    test::settleLayouts();
    EXPECT_EQ(switcher->height(), 40);
}

// Both pages stand centred while the height moves from the old page's to the
// new one's over 220 ms; the old one fades out in the first 200.
TEST_F(CrossFadeSwitcherTest, AChangeCrossFadesInsideASizeAnimation)
{
    switcher->setCurrentPage(tall);
    QVariantAnimation* t = switcher->transition();
    ASSERT_EQ(t->state(), QAbstractAnimation::Running);
    t->pause();
    struct Frame {
        int ms;
        int height;
        double leaving;
    };
    for (const Frame f : {Frame{0, 40, 1.0}, Frame{110, 80, 0.45}, Frame{200, 113, 0.0}}) {
        t->setCurrentTime(f.ms);
        test::settleLayouts();
        EXPECT_EQ(switcher->height(), f.height) << f.ms;
        EXPECT_NEAR(opacity(small), f.leaving, 1e-9) << f.ms;
        EXPECT_NEAR(opacity(tall), 1 - f.leaving, 1e-9) << f.ms;
        EXPECT_TRUE(small->isVisible()) << f.ms;
        EXPECT_EQ(tall->geometry(), QRect(0, (f.height - 120) / 2, 300, 120)) << f.ms;
    }
    t->setCurrentTime(CrossFadeSwitcher::sizeMs);
    test::settleLayouts();
    EXPECT_EQ(t->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(switcher->leavingPage(), nullptr);
    EXPECT_FALSE(small->isVisible());
    EXPECT_EQ(tall->graphicsEffect(), nullptr);
    EXPECT_EQ(switcher->height(), 120);
}

// A change while one runs ends the running one first: no page is left half
// faded or shown under another. A page not added yet joins on the change.
TEST_F(CrossFadeSwitcherTest, AChangeDuringAChangeEndsTheFirstOne)
{
    auto* third = page(60);
    EXPECT_FALSE(third->isVisible());
    switcher->setCurrentPage(tall);
    switcher->transition()->pause();
    switcher->transition()->setCurrentTime(100);
    test::settleLayouts();
    switcher->setCurrentPage(third);
    EXPECT_FALSE(small->isVisible());
    EXPECT_EQ(small->graphicsEffect(), nullptr);
    EXPECT_EQ(switcher->leavingPage(), tall);
    switcher->transition()->setCurrentTime(CrossFadeSwitcher::sizeMs);
    test::settleLayouts();
    EXPECT_FALSE(tall->isVisible());
    EXPECT_TRUE(third->isVisible());
    EXPECT_EQ(switcher->height(), 60);
}

// A page whose text wraps is as high as its text needs at the width given.
TEST_F(CrossFadeSwitcherTest, APageWithWrappingTextGetsItsHeightForTheWidth)
{
    Motion::setEnabled(false);
    auto* wrapping = new QWidget(switcher);
    auto* col = new QVBoxLayout(wrapping);
    col->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QString(QStringLiteral("word ")).repeated(60), wrapping);
    label->setWordWrap(true);
    col->addWidget(label);
    switcher->addPage(wrapping);
    switcher->setCurrentPage(wrapping);
    test::settleLayouts();
    const int wide = switcher->height();
    EXPECT_EQ(wide, wrapping->heightForWidth(300));
    window.resize(150, 400);
    test::settleLayouts();
    EXPECT_EQ(switcher->height(), wrapping->heightForWidth(150));
    EXPECT_GT(switcher->height(), wide);
}

} // namespace
} // namespace orv
