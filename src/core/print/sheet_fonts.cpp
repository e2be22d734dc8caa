/*
 * Finds the sheet fonts in the application's font database and hands them out as QFonts, or a
 * failure when one is not there. Both loaders have the bundled families registered first and then
 * check by name, because Qt silently replaces an unknown family with another font.
 */
#include "core/print/sheet_fonts.h"

#include "core/theme/app_text.h"

#include <QFontDatabase>

namespace orv {

namespace {

Failure fontMissing() { return {FailureKind::Unexpected, QStringLiteral("sheet_font_missing")}; }

bool familyAvailable(const QString& family)
{
    // Registers the bundled families once; it completes at once.
    [[maybe_unused]] auto registered = AppText::preload();
    return QFontDatabase::families().contains(family);
}

QFont sheetFont(const QString& family, QFont::Weight weight)
{
    QFont f(family);
    f.setWeight(weight);
    f.setStyleStrategy(QFont::PreferOutline);
    // Without hinting, glyph widths are not fitted to a pixel grid.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

} // namespace

QString sheetFontFamily() { return QStringLiteral("IBM Plex Sans Arabic"); }
QString sheetEmojiFamily() { return QStringLiteral("Noto Color Emoji"); }

Result<SheetFonts> loadSheetFonts()
{
    const QString family = sheetFontFamily();
    if (!familyAvailable(family))
        return fail(fontMissing());
    // The family alone is not enough: for an absent style Qt would settle for another weight.
    const QStringList styles = QFontDatabase::styles(family);
    if (!styles.contains(QStringLiteral("Bold")) || !styles.contains(QStringLiteral("Regular")))
        return fail(fontMissing());
    return SheetFonts{sheetFont(family, QFont::Bold), sheetFont(family, QFont::Normal)};
}

Result<QFont> loadSheetEmojiFont()
{
    if (!familyAvailable(sheetEmojiFamily()))
        return fail(fontMissing());
    return sheetFont(sheetEmojiFamily(), QFont::Normal);
}

} // namespace orv
