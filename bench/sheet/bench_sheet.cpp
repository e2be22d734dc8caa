// Times the sheet engine the way a print uses it: laying a long report out
// into pages, and writing a short sheet to PDF bytes. Fonts are loaded once
// before timing, as they are by the first print of a session.
#include "core/print/sheet_kit.h"
#include "core/print/sheet_layout.h"
#include "core/print/sheet_painter.h"

#include "bench_support/median.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orv;
using orv::bench::medianMs;

namespace {

const QString kArabic = QStringLiteral(
    "يراجع المريض العيادة لمتابعة ضغط الدم بعد أسبوعين من بدء العلاج، والقراءات المنزلية مستقرة ولا "
    "توجد أعراض جانبية تستدعي تغيير الجرعة.");
const QString kEnglish = QStringLiteral(
    "Home readings are stable at 128/82 on average and no side effects call for a change of dose; "
    "continue the low-salt diet and walk thirty minutes a day.");

SheetSection section(const SheetFonts& fonts, int paragraphs)
{
    SheetSection s;
    s.format = PageFormat::a5();
    s.margins = QMarginsF(18, 16, 18, 16);
    s.fonts = fonts;
    // The fonts are captured by value because layout calls this after section() has returned.
    s.header = [fonts](const SheetPageContext&) -> SheetBlock {
        return SheetColumn{.children = {SheetText{.text = QStringLiteral("تقرير طبي"), .font = fonts.bold, .size = 12},
                                        vspace(8), SheetRule{2, sheet::titleBar}, vspace(12)}};
    };
    // The column with the QR code is built once and captured by value; the footer then combines it
    // with the context of the page being laid out.
    const SheetBlock footerBlock = SheetColumn{.children = {vspace(10), SheetQr{"https://example.invalid/mr/abc/", 32}}};
    s.footer = [fonts, footerBlock](const SheetPageContext& ctx) { return sheetPageFooter(ctx, footerBlock, fonts.regular); };
    // Even paragraphs are Arabic and odd ones English, each followed by a gap: 10 paragraphs make
    // 5 of each language and 20 body blocks.
    for (int i = 0; i < paragraphs; ++i) {
        const bool arabic = i % 2 == 0;
        s.body.push_back(SheetText{.text = arabic ? kArabic : kEnglish, .size = 9.5,
                                   .direction = arabic ? Qt::RightToLeft : Qt::LeftToRight, .lineSpacing = 3});
        s.body.push_back(vspace(6));
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Loaded once and handed to every section, so font loading stays out of all three figures.
    const Result<SheetFonts> fonts = loadSheetFonts();
    if (!fonts) {
        std::fprintf(stderr, "bench_sheet: sheet fonts missing\n");
        return 1;
    }
    // Enough paragraphs for 20 pages.
    int paragraphs = 10;
    // Tries 10, 20, 30 paragraphs and so on until the layout reaches 20 pages. A step can
    // overshoot, so the page count is printed from the result and not assumed.
    for (;;) {
        const Result<SheetModel> m = layoutSheet(section(*fonts, paragraphs));
        if (!m)
            return 1;
        if (m->pages.size() >= 20)
            break;
        paragraphs += 10;
    }
    const SheetSection long20 = section(*fonts, paragraphs);
    const SheetSection short1 = section(*fonts, 4);
    size_t pages = 0;
    // The same paragraph count was laid out without error in the loop above, so the result is used
    // without a check.
    const double paginate = medianMs(7, [&] { pages = layoutSheet(long20)->pages.size(); });
    const SheetModel model20 = *layoutSheet(long20);
    // This figure includes the layout of the short sheet, while the next one writes a model that
    // is already laid out. The two cannot be compared page for page.
    const double pdf1 = medianMs(7, [&] { (void)writeSheetPdf(*layoutSheet(short1)); });
    const double pdf20 = medianMs(3, [&] { (void)writeSheetPdf(model20); });
    std::printf("paginate %zu pages into a model: %.1f ms (aim <= 150 ms)\n", pages, paginate);
    std::printf("one-page A5 sheet to PDF bytes: %.1f ms (aim <= 100 ms)\n", pdf1);
    std::printf("%zu-page model to PDF bytes: %.1f ms\n", pages, pdf20);
    return 0;
}
