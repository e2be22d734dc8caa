/*
 * Feeds small sections to layoutSheet and reads back the positioned items of the resulting model,
 * with no PDF or painter involved. A helper builds the blocks, sheetSection wraps them with a
 * header and a footer block, and the tests compare page counts, texts and rectangles. The spacers
 * draw no text, so they control how full a page is without disturbing the strings being compared.
 * The closing test skips layout and checks the direction and emoji rules directly on strings.
 */
#include "core/l10n/text_direction.h"
#include "core/print/sheet_kit.h"
#include "core/print/sheet_layout.h"
#include "core/print/sheet_text.h"
#include "sheet_test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::sheetSection;
using test::textsOf;

// Leaving dir out keeps the direction unset, so the paragraph takes the section's; the direction
// test relies on this for its "inherits" line.
SheetBlock paragraph(QString text, std::optional<Qt::LayoutDirection> dir = std::nullopt)
{
    return SheetText{.text = std::move(text), .size = 9.5, .direction = dir, .lineSpacing = 3};
}

// Zero width and a chosen height: it uses up vertical room and is not split across pages, which is
// why tall(2000) further down is an error and not a long flow.
SheetBlock tall(double h) { return SheetSpacer{0, h}; }

TEST(SheetLayoutTest, CounterFromTwoPagesAndTheFooterBlockOnTheLastPageOnly)
{
    const SheetBlock footerBlock = SheetText{.text = QStringLiteral("FOOTER BLOCK"), .size = 9};
    // Blocks put in the body and the pages they must give. Five blocks fall as 2 + 2 + 1, hence 3
    // pages.
    struct Case {
        int blocks;
        int pages;
    };
    // 200 pt blocks: the body of an A5 page holds two of them.
    for (const Case c : {Case{1, 1}, Case{3, 2}, Case{5, 3}}) {
        SheetBlocks body;
        for (int i = 0; i < c.blocks; ++i)
            body.push_back(tall(200));
        const Result<SheetModel> model = layoutSheet(sheetSection(body, footerBlock));
        ASSERT_TRUE(model) << c.blocks;
        // Has to stop the test on a mismatch, because the loop below indexes the pages by the
        // expected count.
        ASSERT_EQ(int(model->pages.size()), c.pages) << c.blocks;
        for (int i = 0; i < c.pages; ++i) {
            const QStringList shown = textsOf(model->pages[size_t(i)]);
            EXPECT_TRUE(shown.contains(QStringLiteral("Header")));
            // Compares two booleans, so one line demands the block on the last page and its
            // absence from the pages before it.
            EXPECT_EQ(shown.contains(QStringLiteral("FOOTER BLOCK")), i == c.pages - 1) << c.blocks << " page " << i;
            const QString counter = QString::number(i + 1) + QStringLiteral(" / ") + QString::number(c.pages);
            // A lone page must not show "1 / 1"; the counter starts with the second page.
            EXPECT_EQ(shown.contains(counter), c.pages >= 2) << c.blocks << " page " << i;
            // Matches whatever counter is there, not just the expected one, so a second counter
            // with another total is caught too.
            EXPECT_FALSE(shown.filter(QRegularExpression(QStringLiteral("^\\d+ / \\d+$"))).size() > 1);
        }
    }
}

TEST(SheetLayoutTest, ALastPageTooFullForItsFooterBlockGainsAPage)
{
    const SheetBlock footerBlock = SheetSpacer{0, 120};
    // A failed layout becomes -1, which is not 1, so the search below treats it as too tall and
    // lowers the upper bound instead of dereferencing an error.
    auto pagesFor = [&](double h) {
        const Result<SheetModel> m = layoutSheet(sheetSection({tall(h)}, footerBlock));
        return m ? int(m->pages.size()) : -1;
    };
    // The tallest block that still shares a lone page with the footer block.
    double lo = 0;
    double hi = 600;
    // Bisection: lo is a height known to fit one page (0 is taken as given) and hi one that does
    // not. The gap halves from 600, so it drops under 0.01 after 16 rounds.
    while (hi - lo > 0.01) {
        // The conditional below picks the variable itself, not its value, so mid is assigned to
        // whichever bound it replaces.
        const double mid = (lo + hi) / 2;
        (pagesFor(mid) == 1 ? lo : hi) = mid;
    }
    // Guards the search itself. If layouts failed throughout, hi would sink towards 0 and lo would
    // stay 0, making the checks below meaningless.
    ASSERT_GT(lo, 300);
    // A point taller, it still fits a page without the footer block: the
    // footer moves to a page of its own, and both pages carry the counter.
    const Result<SheetModel> two = layoutSheet(sheetSection({tall(lo + 1)}, footerBlock));
    ASSERT_TRUE(two);
    // lo is within 0.01 of the limit, so one point more is certain to cross it.
    ASSERT_EQ(two->pages.size(), 2u);
    EXPECT_TRUE(textsOf(two->pages[0]).contains(QStringLiteral("1 / 2")));
    EXPECT_TRUE(textsOf(two->pages[1]).contains(QStringLiteral("2 / 2")));
    // The added page may hold text items such as its header and counter; a rectangle or picture
    // there would mean something else had moved along.
    for (const SheetItem& item : two->pages[1].items)
        EXPECT_TRUE(std::holds_alternative<SheetTextItem>(item));
}

TEST(SheetLayoutTest, EveryPageCarriesBodyWhenATallFooterBlockEndsTheSheet)
{
    // The last page keeps room for a tall footer block, the others do not: a
    // body that fits the first page only without the block must still put
    // some of itself on the last page, whatever its length.
    const SheetBlock footerBlock = SheetSpacer{0, 180};
    // Sweeping the length makes the body end at many different heights, including those between
    // the room on a page with the footer block and the room on one without it.
    for (int n = 1; n <= 40; ++n) {
        SheetBlocks body;
        QStringList written;
        for (int i = 0; i < n; ++i) {
            written << QStringLiteral("p%1").arg(i);
            body.push_back(paragraph(written.back(), Qt::LeftToRight));
            // Adds a 6 pt gap after every fifth paragraph. For n = 5 or 10 the body therefore ends
            // in a spacer, and a last page holding just that spacer still counts as having no
            // body, since only the labels are looked for.
            if (i % 5 == 4)
                body.push_back(tall(6));
        }
        const Result<SheetModel> model = layoutSheet(sheetSection(body, footerBlock));
        ASSERT_TRUE(model) << n;
        QStringList seen;
        for (size_t page = 0; page < model->pages.size(); ++page) {
            // Keeps the p0, p1, ... labels and drops the header and the counter, which would
            // otherwise make an empty page look filled.
            const QStringList shown = textsOf(model->pages[page]).filter(QRegularExpression(QStringLiteral("^p\\d+$")));
            EXPECT_FALSE(shown.isEmpty()) << n << " paragraphs: page " << page + 1 << " of "
                                          << model->pages.size() << " has no body";
            seen << shown;
        }
        // Comparing whole lists shows a lost, repeated or reordered paragraph, which a count could
        // miss.
        EXPECT_EQ(seen, written) << n;
    }
}

TEST(SheetLayoutTest, AParagraphSplitAcrossPagesLosesAndRepeatsNoLine)
{
    QStringList words;
    // Words run from w0000 to w0899. Being distinct, they reveal exactly which one is lost or
    // repeated at a page break.
    for (int i = 0; i < 900; ++i)
        words << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
    const Result<SheetModel> model =
        layoutSheet(sheetSection({paragraph(words.join(u' '), Qt::LeftToRight)}, SheetSpacer{0, 10}));
    ASSERT_TRUE(model);
    // Three pages guarantee a middle one, where the paragraph both continues from the page before
    // and runs on to the next.
    ASSERT_GE(model->pages.size(), 3u);
    QStringList seen;
    for (const SheetPage& page : model->pages) {
        // Restarts for each page because item rectangles are measured from the top of their own
        // page.
        double lastBottom = 0;
        for (const SheetTextItem* t : test::texts(page)) {
            // Skips the header and the counter, neither of which starts with a lowercase w.
            if (!t->text.startsWith(u'w'))
                continue;
            // Lines must come in reading order without overlapping, and the check after it keeps
            // them out of the lowest 20 pt of the page.
            EXPECT_GE(t->rect.top(), lastBottom);
            EXPECT_LE(t->rect.bottom(), page.size.height() - 20);
            lastBottom = t->rect.bottom();
            // Line breaks replace the joining space, so splitting each line at spaces gives back
            // the original words if nothing was cut.
            seen << t->text.split(u' ');
        }
    }
    EXPECT_EQ(seen, words);
}

TEST(SheetLayoutTest, MaxLinesCutsTheLineCountAndClipKeepsEachLineWholeInsideItsBox)
{
    const QString longText = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    // Three boxes 60 pt wide: a line limit with wrapping, clipping with an explicit newline, and
    // both together. The expected line counts are 2, 2 and 1.
    SheetSection s = sheetSection({
        boxed(SheetText{.text = longText, .size = 10, .direction = Qt::LeftToRight, .maxLines = 2},
              {.width = 60}),
        boxed(SheetText{.text = longText + QStringLiteral("\nsecond"), .size = 10, .direction = Qt::LeftToRight,
                        .clip = true},
              {.width = 60}),
        boxed(SheetText{.text = longText, .size = 10, .direction = Qt::LeftToRight, .maxLines = 1, .clip = true},
              {.width = 60}),
    });
    const Result<SheetModel> model = layoutSheet(s);
    ASSERT_TRUE(model);
    // One page carries no counter, so removing the header leaves just the lines of the three
    // boxes, in body order.
    QStringList lines = textsOf(model->pages[0]);
    lines.removeAll(QStringLiteral("Header"));
    ASSERT_EQ(lines.size(), 2 + 2 + 1);
    // Also rules out an ellipsis or other mark at the cut, since the two lines joined by a space
    // must be a plain prefix of the text.
    EXPECT_TRUE(longText.startsWith(lines[0] + u' ' + lines[1]));
    // Clipping leaves the string whole and does not wrap it; the newline alone starts a new line.
    EXPECT_EQ(lines[2], longText);
    EXPECT_EQ(lines[3], QStringLiteral("second"));
    EXPECT_EQ(lines[4], longText);
    for (const SheetTextItem* t : test::texts(model->pages[0])) {
        if (t->text == longText) {
            // The clip is optional, so this must stop the test before the width is read through
            // it.
            ASSERT_TRUE(t->clip);
            EXPECT_NEAR(t->clip->width(), 60, 1e-9);
            // The line's own rectangle is wider than its box, which proves that the clip, not
            // wrapping or shortening, holds it to 60.
            EXPECT_GT(t->rect.width(), 60);
        } else if (t->text != QStringLiteral("Header") && t->text != QStringLiteral("second")) {
            // What remains here are the two wrapped lines: they fit the box by themselves and so
            // need no clip.
            EXPECT_FALSE(t->clip);
            EXPECT_LE(t->rect.width(), 60 + 1e-9);
        }
    }
}

TEST(SheetLayoutTest, AParagraphKeepsItsOwnDirectionAgainstTheSections)
{
    const QString arabic = QStringLiteral("مرحبا بالعالم");
    const QString english = QStringLiteral("Hello world");
    // Running both section directions sets each explicit paragraph once against a section that
    // agrees with it and once against one that does not.
    for (Qt::LayoutDirection section : {Qt::RightToLeft, Qt::LeftToRight}) {
        SheetSection s = sheetSection({paragraph(english, Qt::LeftToRight), paragraph(arabic, Qt::RightToLeft),
                                       paragraph(QStringLiteral("inherits"))},
                                      SheetSpacer{}, section);
        const Result<SheetModel> model = layoutSheet(s);
        ASSERT_TRUE(model);
        // Margins are physical left and right, so these two edges stay put when the section's
        // direction flips.
        const double left = s.margins.left();
        const double right = s.format.size.width() - s.margins.right();
        for (const SheetTextItem* t : test::texts(model->pages[0])) {
            if (t->text == english) {
                EXPECT_EQ(t->direction, Qt::LeftToRight);
                EXPECT_NEAR(t->rect.left(), left, 1e-6);
            } else if (t->text == arabic) {
                EXPECT_EQ(t->direction, Qt::RightToLeft);
                EXPECT_NEAR(t->rect.right(), right, 1e-6);
            } else if (t->text == QStringLiteral("inherits")) {
                // With no direction of its own, this line must follow the section both in its
                // recorded direction and in the edge it touches.
                EXPECT_EQ(t->direction, section);
                if (section == Qt::RightToLeft)
                    EXPECT_NEAR(t->rect.right(), right, 1e-6);
                else
                    EXPECT_NEAR(t->rect.left(), left, 1e-6);
            }
        }
    }
}

TEST(SheetLayoutTest, RowsPlaceFixedAndFlexibleChildrenFromTheStartSide)
{
    for (Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
        // Fixed children of 50 and 58 surround a flexible one. The fill colours differ so that
        // each rectangle can be found again by colour.
        SheetRow row{.children = {boxed(SheetSpacer{}, {.fill = sheet::blue, .width = 50}),
                                  SheetBlock(boxed(SheetSpacer{}, {.fill = sheet::green, .height = 10})).flexed(),
                                  boxed(SheetSpacer{}, {.fill = sheet::ink, .width = 58})},
                     .spacing = 12,
                     .direction = dir};
        // The section stays left to right in both rounds, so a mirrored result can come only from
        // the row's own direction.
        SheetSection s = sheetSection({row}, SheetSpacer{}, Qt::LeftToRight);
        s.header = nullptr;
        const Result<SheetModel> model = layoutSheet(s);
        ASSERT_TRUE(model);
        std::map<QRgb, QRectF> rects;
        // Indexes filled rectangles by colour. A colour that was not drawn later yields a null
        // rectangle, which fails the position checks instead of crashing.
        for (const SheetItem& item : model->pages[0].items) {
            if (const auto* r = std::get_if<SheetRectItem>(&item); r && r->fill)
                rects[r->fill->rgb()] = r->rect;
        }
        // 40 is the left and right margin of 20 each. On a page 420 wide the row has 380, and the
        // flexible child gets 380 - 50 - 58 - 24 = 248, where 24 is two gaps of 12.
        const double width = s.format.size.width() - 40;
        const QRectF brand = rects[sheet::blue.rgb()];
        const QRectF middle = rects[sheet::green.rgb()];
        const QRectF verify = rects[sheet::ink.rgb()];
        EXPECT_NEAR(middle.width(), width - 50 - 58 - 24, 1e-6);
        // The first child, blue, sits at the start side and the last, ink, at the end side, so the
        // two swap edges when the row runs right to left.
        if (dir == Qt::LeftToRight) {
            EXPECT_NEAR(brand.left(), 20, 1e-6);
            EXPECT_NEAR(verify.right(), 20 + width, 1e-6);
        } else {
            EXPECT_NEAR(brand.right(), 20 + width, 1e-6);
            EXPECT_NEAR(verify.left(), 20, 1e-6);
        }
    }
}

TEST(SheetLayoutTest, OddTextIsLaidOutWithoutLossOrCrash)
{
    // A high surrogate followed by a letter and a low one at the end: neither forms a pair, and
    // each must turn into U+FFFD without swallowing its neighbour.
    const QString loneSurrogate = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00);
    // The two control characters vanish and the tab becomes a space, giving "xyz q". The letters
    // after the hex escapes must not be hex digits, or the compiler would read them as part of the
    // escape.
    const QString control = QStringLiteral("x\x01y\x7Fz\tq");
    const QString wide = QString(300, u'W');
    const QString paired = QStringLiteral("Sara \U0001F600 علي");
    // The null string comes first to show that an empty paragraph does not fail the build.
    SheetSection s = sheetSection({paragraph(QString()), paragraph(loneSurrogate, Qt::LeftToRight),
                                   paragraph(control, Qt::LeftToRight), paragraph(wide, Qt::LeftToRight),
                                   paragraph(paired, Qt::LeftToRight)},
                                  SheetSpacer{});
    const Result<SheetModel> model = layoutSheet(s);
    ASSERT_TRUE(model);
    QStringList lines;
    for (const SheetPage& page : model->pages) {
        for (const SheetTextItem* t : test::texts(page)) {
            // Applies to the unbroken run of 300 letters too, which forces a break inside the
            // word.
            EXPECT_LE(t->rect.width(), s.format.size.width() - 40 + 1e-6) << t->text.toStdString();
            lines << t->text;
        }
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("a\uFFFDb\uFFFD")));
    EXPECT_TRUE(lines.contains(QStringLiteral("xyz q")));
    EXPECT_TRUE(lines.contains(paired)); // a surrogate pair is one character, kept
    // The long word breaks inside itself, and nothing of it is lost.
    const QStringList pieces = lines.filter(QRegularExpression(QStringLiteral("^W+$")));
    EXPECT_GT(pieces.size(), 1);
    EXPECT_EQ(pieces.join(QString()), wide);
}

TEST(SheetLayoutTest, TenThousandLinesFlowOntoAsManyPagesAsTheyNeed)
{
    QStringList body;
    for (int i = 0; i < 10000; ++i)
        body << QStringLiteral("line %1").arg(i);
    SheetBlocks blocks;
    // Separate blocks, not one long paragraph, so this exercises the flow from block to block at
    // scale.
    for (const QString& l : body)
        blocks.push_back(SheetText{.text = l, .size = 9.5, .direction = Qt::LeftToRight});
    const Result<SheetModel> model = layoutSheet(sheetSection(blocks));
    ASSERT_TRUE(model);
    QStringList seen;
    for (const SheetPage& page : model->pages)
        seen << textsOf(page).filter(QRegularExpression(QStringLiteral("^line ")));
    EXPECT_EQ(seen, body);
    // The total is not known until the flow has ended, so finding it in the last page's counter
    // shows it was filled in with the final count.
    const QString last = QString::number(model->pages.size());
    EXPECT_TRUE(textsOf(model->pages.back()).contains(last + QStringLiteral(" / ") + last));
}

TEST(SheetLayoutTest, BrokenPiecesFailTheBuildWithTheirError)
{
    struct Case {
        const char* name;
        SheetBlock block;
        Failure expected;
    };
    // Both code cases give the same error by different routes: 600 bytes would fit a code but not
    // a 32 pt box, while 4000 exceed what the largest code holds even in a 400 pt box.
    const Case cases[] = {
        {"unparsable svg", SheetSvg{"<svg", 20, 20}, sheet_errors::svgInvalid()},
        {"qr too long for its box", SheetQr{QByteArray(600, 'x'), 32}, {FailureKind::Validation, QStringLiteral("sheet_qr_too_long")}},
        {"qr over what a code holds", SheetQr{QByteArray(4000, 'x'), 400}, {FailureKind::Validation, QStringLiteral("sheet_qr_too_long")}},
        {"empty image", SheetImageBlock{QImage(), 10, 10}, sheet_errors::imageInvalid()},
        {"block taller than a page", tall(2000), sheet_errors::blockTooTall()},
    };
    for (const Case& c : cases) {
        // A valid paragraph goes first, so the failure must discard work already laid out rather
        // than return a partial model.
        const Result<SheetModel> model = layoutSheet(sheetSection({paragraph(QStringLiteral("before")), c.block}));
        ASSERT_FALSE(model) << c.name;
        EXPECT_EQ(model.error(), c.expected) << c.name;
    }
    // The same pieces in a footer fail the build as well.
    SheetSection s = sheetSection({}, SheetSvg{"not svg", 22, 22});
    EXPECT_FALSE(layoutSheet(s));
}

TEST(SheetTextRulesTest, DirectionAndEmojiByCodePoint)
{
    struct Case {
        QString text;
        bool rtl;
        bool emoji;
    };
    // The rtl column assumes a right-to-left fallback, so texts with no strong character, such as
    // digits or a lone emoji, are true. In "12/3 — Follow-up" the digits are passed over and the F
    // decides.
    const Case cases[] = {
        {QString(), true, false},
        {QStringLiteral("123 ..."), true, false},
        {QStringLiteral("Ali"), false, false},
        // The first strong character decides, not the count of letters.
        {QStringLiteral("علي Ali"), true, false},
        {QStringLiteral("علي Alexander Smith"), true, false},
        {QStringLiteral("I am referring أحمد كريم العبيدي for خفقان منذ ثلاثة أسابيع."), false, false},
        {QStringLiteral("12/3 — Follow-up للمريض"), false, false},
        {QStringLiteral("\u2068Ali\u2069 علي"), true, false}, // an isolate's content is skipped
        {QStringLiteral("Sara 😀"), false, true},
        {QStringLiteral("❤"), true, true},
        {QStringLiteral("☀"), true, true},
        {QStringLiteral("🇮🇶"), true, true},
        {QStringLiteral("x\uFE0F"), false, true},
        {QString(QChar(0xD83D)), true, false},          // a lone high surrogate is no emoji
        {QStringLiteral("ﻻ"), true, false},              // presentation forms count as Arabic
    };
    for (const Case& c : cases) {
        // The second argument is the fallback for text without a strong character; changing it
        // would flip the neutral rows of the table.
        EXPECT_EQ(paragraphDirection(c.text, Qt::RightToLeft) == Qt::RightToLeft, c.rtl) << c.text.toStdString();
        EXPECT_EQ(hasEmoji(c.text), c.emoji) << c.text.toStdString();
    }
}

} // namespace
} // namespace orv
