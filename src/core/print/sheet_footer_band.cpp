/*
 * Composes the foot of a sheet as a tree of blocks: a band with brand, clinic lines and
 * verification code, and a one-line brand credit. Apart from the width of a space nothing is
 * measured here. The columns rely on the layout passing the band's direction down to them, so the
 * sides called start and end follow it. The logo arrives as SVG bytes from the caller, which
 * sheetBrandLogoSvg can supply.
 */
#include "core/print/sheet_footer_band.h"

#include "core/config/build_config.h"
#include "core/print/sheet_layout.h"

#include <QFile>

#include <algorithm>

namespace orv {

namespace {

constexpr double kBrandWidth = 50;
constexpr double kVerifyWidth = 58;
constexpr double kQrSide = 32;
constexpr double kQrInset = 6.5;

bool holdsArabic(const QString& text)
{
    // One character in the range is enough, so a Latin address with a single Arabic word counts as
    // Arabic. Arabic digits and punctuation in the same range count as well.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

// The fixed width centres the logo and both names on one axis and keeps the clinic column's share
// independent of how wide the names turn out.
SheetBlock brandColumn(const SheetFooterBandArgs& band)
{
    return boxed(SheetColumn{.children = {SheetSvg{band.brandLogoSvg, 22, 22},
                                          vspace(4),
                                          SheetText{.text = QStringLiteral("Orvessa"),
                                                    .font = band.bold,
                                                    .size = 7,
                                                    .color = sheet::ink,
                                                    .direction = Qt::LeftToRight,
                                                    .align = SheetTextAlign::center},
                                          vspace(1),
                                          SheetText{.text = QStringLiteral("أورفيسا"),
                                                    .font = band.regular,
                                                    .size = 6.5,
                                                    .color = sheet::ink,
                                                    .direction = Qt::RightToLeft,
                                                    .align = SheetTextAlign::center}},
                             .crossAlign = SheetCrossAlign::center},
                 {.width = kBrandWidth});
}

SheetBlock clinicColumn(const SheetFooterBandArgs& band)
{
    // A missing text and one of spaces alone both end up empty here, so neither leaves a bare
    // label behind.
    const QString address = band.clinicAddress.value_or(QString()).trimmed();
    const QString number = band.registrationNumber.value_or(QString()).trimmed();
    // Lines take the column's width, so the address's alignment shows
    // against the column; the registration row still starts at its start.
    SheetColumn column{.crossAlign = SheetCrossAlign::stretch};
    if (!address.isEmpty()) {
        // A Latin address reads left to right on either band, so its
        // punctuation stays where it was written.
        const Qt::LayoutDirection direction = holdsArabic(address) ? Qt::RightToLeft : Qt::LeftToRight;
        // Label and address form one text, so the label wraps with the address and takes its
        // direction, even when the two are in different scripts.
        column.children.push_back(
            SheetText{.text = band.addressLabel + QStringLiteral(": ") + address,
                      .font = band.regular,
                      .size = 8.5,
                      .color = sheet::ink,
                      .direction = direction,
                      .align = direction == Qt::RightToLeft ? SheetTextAlign::right : SheetTextAlign::left,
                      .lineSpacing = 1.5});
    }
    if (!number.isEmpty()) {
        // The gaps are spacers because the layout trims spaces off the end of a text; they are as
        // wide as a space in the row's regular font at 7.
        const double space = sheetSpaceWidth(band.regular, 7);
        column.children.push_back(vspace(4));
        // Three texts rather than one: the number is bold and stays left to right, while the label
        // and the association name inherit the band's direction from the row.
        column.children.push_back(SheetRow{
            .children = {SheetText{.text = band.registrationLabel + QStringLiteral(":"),
                                   .font = band.regular, .size = 7, .color = sheet::muted},
                         hspace(space),
                         SheetText{.text = number, .font = band.bold, .size = 7, .color = sheet::ink,
                                   .direction = Qt::LeftToRight},
                         hspace(space),
                         SheetText{.text = QStringLiteral("— ") + band.associationName,
                                   .font = band.regular, .size = 7, .color = sheet::muted}},
            .crossAlign = SheetCrossAlign::center,
            .direction = band.textDirection,
            .shrink = true});
    }
    return column;
}

SheetBlock verifyColumn(const SheetFooterBandArgs& band)
{
    // Tells which physical side is the end. The inset goes there: 58 less 6.5 leaves 51.5, and the
    // 32 wide code is pushed to the end of that. Right to left it covers 6.5 to 38.5 from the
    // left, otherwise 19.5 to 51.5.
    const bool rtl = band.textDirection == Qt::RightToLeft;
    // The code keeps to the box's end-side edge, the caption to the same.
    SheetBox qr = boxed(SheetQr{band.verifyUrl.toUtf8(), kQrSide},
                        {.padding = rtl ? QMarginsF(kQrInset, 0, 0, 0) : QMarginsF(0, 0, kQrInset, 0),
                         .width = kVerifyWidth,
                         .height = kQrSide,
                         .childAlign = SheetCrossAlign::end});
    SheetBox caption = boxed(SheetText{.text = band.verifyCaption,
                                       .font = band.regular,
                                       .size = 6.5,
                                       .color = sheet::ink,
                                       .direction = band.textDirection,
                                       .align = rtl ? SheetTextAlign::left : SheetTextAlign::right,
                                       .lineSpacing = 1.2},
                             {.width = kVerifyWidth});
    return boxed(SheetColumn{.children = {qr, vspace(4), caption}, .crossAlign = SheetCrossAlign::center},
                 {.width = kVerifyWidth});
}

} // namespace

SheetBlock sheetFooterBand(const SheetFooterBandArgs& band)
{
    // Only the clinic column is flexible: of a band 535 wide, 24 go to the two gaps and 108 to the
    // fixed columns, leaving it 403. Without address and number it still takes that share, which
    // keeps the code at the far side.
    return SheetRow{.children = {brandColumn(band), clinicColumn(band).flexed(), verifyColumn(band)},
                    .spacing = 12,
                    .crossAlign = SheetCrossAlign::start,
                    .direction = band.textDirection};
}

SheetBlock sheetBrandCredit(const QFont& font, const QByteArray& logoSvg)
{
    return sheetBrandCredit(font, logoSvg, productWebAddressSetting());
}

SheetBlock sheetBrandCredit(const QFont& font, const QByteArray& logoSvg, const QString& webAddress)
{
    QString text = QStringLiteral("Orvessa");
    if (!webAddress.isEmpty())
        text += QStringLiteral(" · ") + webAddress;
    return SheetRow{.children = {SheetSvg{logoSvg, 11.05, 11.05},
                                 hspace(3),
                                 SheetText{.text = text,
                                           .font = font,
                                           .size = 6.5,
                                           .color = sheet::muted,
                                           .direction = Qt::LeftToRight,
                                           .align = SheetTextAlign::center}},
                    .crossAlign = SheetCrossAlign::center,
                    .direction = Qt::LeftToRight,
                    .shrink = true};
}

QByteArray sheetBrandLogoSvg()
{
    // A function-local static: the first caller reads, concurrent callers
    // wait for that read, later ones get the same bytes.
    static const QByteArray svg = [] {
        QFile file(QStringLiteral(":/icons/sheet_logo.svg"));
        // A failed open is kept as well: the read is not tried again in this process.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return svg;
}

} // namespace orv
