#include "specimen.h"

#include "core/print/sheet_kit.h"
#include "core/print/sheet_text.h"

#include <QFile>

namespace orv {

namespace {

QByteArray logo()
{
    QFile f(QStringLiteral(":/icons/sheet_logo.svg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kArabic = QStringLiteral(
    "يراجع المريض العيادة لمتابعة ضغط الدم بعد أسبوعين من بدء العلاج. القراءات المنزلية مستقرة، "
    "ولا توجد أعراض جانبية تستدعي تغيير الجرعة. ننصح بالاستمرار على النظام الغذائي قليل الملح "
    "والمشي نصف ساعة يوميًا، مع تسجيل القراءات صباحًا ومساءً وإحضارها في الزيارة القادمة.");
const QString kEnglish = QStringLiteral(
    "The patient returns two weeks after starting treatment for blood pressure. Home readings are "
    "stable at 128/82 on average and no side effects call for a change of dose. Continue the low-salt "
    "diet and thirty minutes of walking a day; record readings morning and evening and bring them to "
    "the next visit on 12 January 2027.");

} // namespace

Result<SheetModel> buildSpecimen(const PageFormat& format, bool arabic)
{
    Result<SheetFonts> loaded = loadSheetFonts();
    if (!loaded)
        return fail(loaded.error());
    const SheetFonts fonts = *loaded;
    const QString patient = QStringLiteral("Sara Ahmed \U0001F469\u200D\u2695\uFE0F");
    Result<QFont> emoji = loadSheetEmojiFont();
    if (hasEmoji(patient) && !emoji)
        return fail(emoji.error());

    SheetSection s;
    s.format = format;
    s.margins = PaperSpec::of(format, QMarginsF(18, 16, 18, 16)).margins;
    s.direction = arabic ? Qt::RightToLeft : Qt::LeftToRight;
    s.fonts = fonts;
    s.fallback = emoji.value_or(QFont());
    const QByteArray svg = logo();
    const QString title = arabic ? QStringLiteral("عينة الورقة") : QStringLiteral("Sheet specimen");
    s.header = [=](const SheetPageContext&) -> SheetBlock {
        SheetRow top{.children = {SheetSvg{svg, 22, 22},
                                  SheetBlock(SheetText{.text = title, .font = fonts.bold, .size = 12,
                                                       .direction = isRtlText(title) ? Qt::RightToLeft : Qt::LeftToRight})
                                      .flexed()},
                     .spacing = 10,
                     .crossAlign = SheetCrossAlign::center};
        return SheetColumn{.children = {top, vspace(8), SheetRule{2, sheet::titleBar}, vspace(12)}};
    };

    SheetBlocks body;
    body.push_back(boxed(SheetText{.text = patient, .font = fonts.bold, .size = 14, .color = sheet::white,
                                   .direction = Qt::LeftToRight, .align = SheetTextAlign::center, .fallback = true},
                         {.fill = sheet::titleBar, .radius = 10, .padding = QMarginsF(12, 9, 12, 9)}));
    body.push_back(vspace(10));
    for (int i = 1; i <= 9; ++i) {
        body.push_back(SheetText{.text = QString::number(i) + QStringLiteral(". ") + kArabic, .size = 9.5,
                                 .direction = Qt::RightToLeft, .lineSpacing = 3});
        body.push_back(vspace(6));
        body.push_back(SheetText{.text = QString::number(i) + QStringLiteral(". ") + kEnglish, .size = 9.5,
                                 .direction = Qt::LeftToRight, .lineSpacing = 3});
        body.push_back(vspace(6));
    }

    const QByteArray verify = QByteArrayLiteral("https://example.invalid/mr/specimen-token/");
    const QString caption = arabic ? QStringLiteral("امسح للتحقق") : QStringLiteral("Scan to verify");
    const SheetBlock footerBlock = SheetColumn{.children = {
        vspace(10), SheetRule{0.7, sheet::rule}, vspace(10),
        SheetRow{.children = {
                     SheetBlock(SheetText{.text = arabic ? QStringLiteral("العنوان: بغداد، شارع فلسطين")
                                                         : QStringLiteral("Address: Palestine Street, Baghdad"),
                                          .size = 8.5, .lineSpacing = 1.5})
                         .flexed(),
                     SheetColumn{.children = {SheetQr{verify, 32},
                                              SheetText{.text = caption, .size = 6.5, .align = SheetTextAlign::center}},
                                 .spacing = 4, .crossAlign = SheetCrossAlign::center}},
                 .spacing = 12}}};
    s.footer = [=](const SheetPageContext& ctx) { return sheetPageFooter(ctx, footerBlock, fonts.regular); };
    s.body = std::move(body);
    return layoutSheet(s);
}

} // namespace orv
