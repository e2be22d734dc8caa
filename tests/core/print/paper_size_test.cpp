/*
 * Checks how a paper size is remembered and how a page format turns into sheet margins and a line
 * length. The service tests write raw values under one key, then compare what read returns with
 * what the notifier holds, since the two must agree after each read and a failed save must change
 * neither. A file-backed store is used where the value has to outlast the store object, and a
 * memory store where a write must fail. The PaperSpec tests are plain arithmetic and need no
 * store.
 */
#include "core/platform/preference_store.h"
#include "core/print/paper_size.h"
#include "support/task_runner.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::await;

class PaperSizeServiceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Held by pointer so that a test can replace it with a fresh store over the same file. The
    // directory is declared first because the path comes from it.
    std::unique_ptr<SettingsPreferenceStore> store =
        std::make_unique<SettingsPreferenceStore>(dir.filePath(QStringLiteral("preferences.ini")));
};

TEST_F(PaperSizeServiceTest, ReadsOnlyTheExactStoredTextsAndMirrorsEveryReadInTheNotifier)
{
    struct Case {
        std::optional<QString> stored;
        std::optional<PaperSize> expected;
    };
    // The match is exact: a capital letter, a leading space or a trailing newline is enough to
    // make a stored text count as nothing remembered.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("a5"), PaperSize::a5},
        {QStringLiteral("a4"), PaperSize::a4},
        {QString(), std::nullopt},
        {QStringLiteral("A4"), std::nullopt},
        {QStringLiteral(" a4"), std::nullopt},
        {QStringLiteral("a4\n"), std::nullopt},
        {QStringLiteral("letter"), std::nullopt},
    };
    for (const Case& c : cases) {
        PaperSizeService service(*store);
        // Seed the notifier with a value so that a read of none must clear it.
        ASSERT_TRUE(await(service.save(PaperSize::a4)));
        if (c.stored)
            ASSERT_TRUE(store->setString(QStringLiteral("paperSize"), *c.stored));
        else
            store->remove(QStringLiteral("paperSize"));
        EXPECT_EQ(await(service.read()), c.expected) << c.stored.value_or(QStringLiteral("<missing>")).toStdString();
        EXPECT_EQ(service.notifier().value(), c.expected);
    }

    // A value of another type under the key is nothing remembered too.
    ASSERT_TRUE(store->setInt(QStringLiteral("paperSize"), 4));
    EXPECT_EQ(await(PaperSizeService(*store).read()), std::nullopt);
}

TEST_F(PaperSizeServiceTest, SaveStoresTheTextAndSignalsOnlyChanges)
{
    PaperSizeService service(*store);
    EXPECT_EQ(service.notifier().value(), std::nullopt);
    std::vector<std::optional<PaperSize>> seen;
    auto sub = service.notifier().changes().listen([&](const std::optional<PaperSize>& v) { seen.push_back(v); });

    ASSERT_TRUE(await(service.save(PaperSize::a4)));
    EXPECT_EQ(store->getString(QStringLiteral("paperSize")), QStringLiteral("a4"));
    ASSERT_TRUE(await(service.save(PaperSize::a5)));
    EXPECT_EQ(store->getString(QStringLiteral("paperSize")), QStringLiteral("a5"));
    // Reads back the size that was just saved, so the notifier's value stays A5 and the list below
    // must not gain a third entry.
    EXPECT_EQ(await(service.read()), PaperSize::a5);
    EXPECT_EQ(seen, (std::vector<std::optional<PaperSize>>{PaperSize::a4, PaperSize::a5}));

    // The value survives the process: a new store over the same file reads it.
    store = std::make_unique<SettingsPreferenceStore>(dir.filePath(QStringLiteral("preferences.ini")));
    EXPECT_EQ(await(PaperSizeService(*store).read()), PaperSize::a5);
}

TEST(PaperSizeServiceWriteFailure, AFailedWriteIsReportedAndLeavesTheNotifierAlone)
{
    MemoryPreferenceStore store;
    // Makes the store refuse the write, so save has to hand the store's own error back to its
    // caller.
    store.failWrites = true;
    PaperSizeService service(store);
    const Result<void> saved = await(service.save(PaperSize::a4));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), PreferenceStore::writeFailed());
    // Holds only if the notifier is updated after the write has succeeded; set earlier, it would
    // announce A4 although nothing was stored.
    EXPECT_EQ(service.notifier().value(), std::nullopt);
}

TEST(PaperSpecTest, FormatsMarginsAndCharactersPerLine)
{
    const PageFormat a4 = PageFormat::a4();
    const PageFormat a5 = PageFormat::a5();
    // Sizes are in points, 72 to the inch: 210 mm / 25.4 * 72 = 595.2756 and 297 mm gives
    // 841.8898. A5's height equals A4's width, and the margins below are 20 mm on each side.
    EXPECT_DOUBLE_EQ(a4.size.width(), 595.275590551181);
    EXPECT_DOUBLE_EQ(a4.size.height(), 841.8897637795275);
    EXPECT_DOUBLE_EQ(a5.size.width(), 419.5275590551181);
    EXPECT_DOUBLE_EQ(a5.size.height(), 595.275590551181);
    for (const PageFormat& f : {a4, a5}) {
        for (double m : {f.margins.left(), f.margins.top(), f.margins.right(), f.margins.bottom()})
            EXPECT_DOUBLE_EQ(m, 56.69291338582677);
    }
    EXPECT_EQ(PageFormat::of(PaperSize::a4), a4);
    EXPECT_EQ(PageFormat::of(PaperSize::a5), a5);
    EXPECT_EQ(a4.paperSize(), PaperSize::a4);
    EXPECT_EQ(a5.paperSize(), PaperSize::a5);

    struct Case {
        const char* name;
        PageFormat format;
        QMarginsF base;
        QMarginsF expected;
    };
    const QMarginsF report(18, 16, 18, 16);
    const QMarginsF prescription(14, 16, 14, 16);
    // Keeps A5's width and changes only the height, so the cases at 700 and 699.99 show that the
    // height alone picks the scale.
    const auto high = [&](double h) { return PageFormat{QSizeF(a5.size.width(), h), a5.margins}; };
    // From a height of 700 up the base margins grow by 1.7: 18 becomes 30.6, 16 becomes 27.2 and
    // 14 becomes 23.8. A4 is 841.9 high and is scaled; A5 is 595.3 high and keeps the base.
    const Case cases[] = {
        {"report on A5", a5, report, report},
        {"report on A4", a4, report, QMarginsF(30.6, 27.2, 30.6, 27.2)},
        {"prescription on A5", a5, prescription, prescription},
        {"prescription on A4", a4, prescription, QMarginsF(23.8, 27.2, 23.8, 27.2)},
        {"exactly 700 high", high(700), report, QMarginsF(30.6, 27.2, 30.6, 27.2)},
        {"just under 700", high(699.99), report, report},
    };
    for (const Case& c : cases) {
        const PaperSpec spec = PaperSpec::of(c.format, c.base);
        EXPECT_EQ(spec.format, c.format) << c.name;
        EXPECT_NEAR(spec.margins.left(), c.expected.left(), 1e-9) << c.name;
        EXPECT_NEAR(spec.margins.top(), c.expected.top(), 1e-9) << c.name;
        EXPECT_NEAR(spec.margins.right(), c.expected.right(), 1e-9) << c.name;
        EXPECT_NEAR(spec.margins.bottom(), c.expected.bottom(), 1e-9) << c.name;
    }

    // The prescription's estimate on both formats.
    EXPECT_EQ(PaperSpec::of(a5, prescription).charsPerLine(8.5, 0.5007, 19), 88);
    // Page width less side margins and the third argument, divided by the product of the first
    // two. A4: (595.28 - 47.6 - 19) / (8.5 * 0.5007) = 124.2, so 124. A5 above: (419.53 - 28 - 19)
    // / 4.256 = 87.5, which rounds up to 88.
    EXPECT_EQ(PaperSpec::of(a4, prescription).charsPerLine(8.5, 0.5007, 19), 124);
    // Halves go away from zero, on either side of it.
    const PaperSpec hundred{{QSizeF(100, 100), {}}, QMarginsF()};
    EXPECT_EQ(hundred.charsPerLine(1, 1, 0.5), 100);   // 99.5
    EXPECT_EQ(hundred.charsPerLine(1, 1, 1.5), 99);    // 98.5
    // Rounding by floor(x + 0.5) would give 0 here, so this case pins the rounding on the negative
    // side.
    EXPECT_EQ(hundred.charsPerLine(1, 1, 100.5), -1);  // -0.5
    // (100 - 98) / 4 = 0.5 must become 1; rounding halves to even would give 0.
    EXPECT_EQ(hundred.charsPerLine(4, 1, 98), 1);      // 0.5
}

} // namespace
} // namespace orv
