#pragma once
#include "core/print/sheet_block.h"

#include <QByteArray>
#include <QFont>
#include <QString>

#include <optional>

namespace orv {

// What the band at the foot of a sheet's last page shows. The sheet chooses
// the labels and the caption in its own language.
struct SheetFooterBandArgs {
    QString addressLabel;
    QString associationName;
    QFont bold;
    QByteArray brandLogoSvg;
    std::optional<QString> clinicAddress;
    QString registrationLabel;
    std::optional<QString> registrationNumber;
    QFont regular;
    QString verifyCaption;
    // The public link the QR code encodes.
    QString verifyUrl;
    Qt::LayoutDirection textDirection = Qt::RightToLeft;
};

// One top-aligned row in the band's direction, start side first: the brand
// (50 wide), the clinic's address and registration, the QR code with its
// caption (58 wide), 12 apart. An address holding Arabic letters reads right
// to left, any other left to right, whatever the band's direction.
SheetBlock sheetFooterBand(const SheetFooterBandArgs& band);

// The logo, then "Orvessa · " and the product's web address in muted 6.5,
// left to right. Without a web address the credit is the name alone.
SheetBlock sheetBrandCredit(const QFont& font, const QByteArray& logoSvg);
SheetBlock sheetBrandCredit(const QFont& font, const QByteArray& logoSvg, const QString& webAddress);

// The sheet logo's SVG text, read from the resources once per process;
// empty when the resource is missing, which fails the sheet's layout.
QByteArray sheetBrandLogoSvg();

} // namespace orv
