#include "features/conversations/presentation/shared/wa_chat_background.h"
#include "features/conversations/presentation/shared/wa_chat_colors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orv;

TEST(MessagingVisualsTest, APhoneAlwaysGetsTheFillOfItsHash)
{
    const struct {
        const char* phone;
        int index;
    } cases[] = {
        {"", 0}, {"0", 0}, {"1", 1}, {"123", 2},
        // Long enough for the hash to pass 31 bits many times over.
        {"+9647701112233", 5}, {"+9647802223344", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaChatColors::avatarIndexForPhone(QString::fromLatin1(c.phone)), c.index) << c.phone;
    EXPECT_EQ(WaChatColors(false).avatarFillForPhone(QStringLiteral("123")), QColor::fromRgba(0xFF7C5AC4));
    EXPECT_EQ(WaChatColors(true).avatarFillForPhone(QStringLiteral("123")), QColor::fromRgba(0xFF6F51B0));
}

TEST(MessagingVisualsTest, TheWallpaperGridOverhangsAndShiftsOddRows)
{
    // 92 x 92: two rows of two, the second shifted half a cell.
    const auto small = doodleLayout(QSizeF(92, 92));
    ASSERT_EQ(small.size(), 4);
    const QPointF centres[] = {{46, 46}, {138, 46}, {92, 138}, {184, 138}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(small[i].centre, centres[i]) << i;

    // 400 x 200: columns 0..5, rows 0..3; a row shares one tilt, a column one glyph.
    const auto cells = doodleLayout(QSizeF(400, 200));
    ASSERT_EQ(cells.size(), 6 * 4);
    const double rowTilt[] = {-0.18, 0.06, -0.12, 0.12};
    const int columnGlyph[] = {0, 3, 1, 4, 2, 0};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 6; ++c) {
            const DoodleCell& cell = cells[r * 6 + c];
            EXPECT_NEAR(cell.tilt, rowTilt[r], 1e-9) << r << "," << c;
            EXPECT_EQ(cell.glyph, columnGlyph[c]) << r << "," << c;
        }
    }
}

TEST(MessagingVisualsTest, TheWallpaperIsDrawnAgainOnlyForANewColourOrSize)
{
    const WaChatColors light(false);
    WaChatBackground background(light.threadBg(), light.threadDoodle(), new QWidget);
    background.resize(300, 200);
    const QImage first = background.grab().toImage();
    background.grab();
    EXPECT_EQ(background.doodleDraws(), 1);
    // Doodles over the background colour: strokes around the first glyph's centre.
    int stroked = 0;
    for (int y = 20; y < 72; ++y)
        for (int x = 20; x < 72; ++x)
            stroked += first.pixelColor(x, y).rgb() != light.threadBg().rgb();
    EXPECT_GT(stroked, 30);

    background.setColors(light.threadBg(), light.threadDoodle());
    background.grab();
    EXPECT_EQ(background.doodleDraws(), 1);
    background.resize(320, 200);
    background.grab();
    EXPECT_EQ(background.doodleDraws(), 2);
    const WaChatColors dark(true);
    background.setColors(dark.threadBg(), dark.threadDoodle());
    background.grab();
    EXPECT_EQ(background.doodleDraws(), 3);
}
