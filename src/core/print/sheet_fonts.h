#pragma once
#include "core/error/result.h"

#include <QFont>

namespace orv {

// The two fonts every sheet is set in, for Latin and Arabic alike.
struct SheetFonts {
    QFont bold;
    QFont regular;
};

// "IBM Plex Sans Arabic" Bold and Regular from the bundled fonts; a failure
// when they are not there.
Result<SheetFonts> loadSheetFonts();

// The colour-emoji font, for the texts of a sheet that hold an emoji.
Result<QFont> loadSheetEmojiFont();

QString sheetFontFamily();
QString sheetEmojiFamily();

} // namespace orv
