#pragma once
#include "core/error/result.h"
#include "core/print/paper_size.h"
#include "core/print/sheet_block.h"
#include "core/print/sheet_fonts.h"
#include "core/print/sheet_model.h"

#include <functional>
#include <optional>

namespace orv {

// What a page's header and footer are built from.
struct SheetPageContext {
    int index = 0; // from 0
    int count = 1;
};

// One multi-page section. The header is built for every page and the body
// flows below it: a paragraph of the body splits between two lines, every
// other block moves to the next page whole. The footer is built per page and
// stands at the page's foot.
struct SheetSection {
    PageFormat format;
    QMarginsF margins;
    Qt::LayoutDirection direction = Qt::RightToLeft;
    SheetFonts fonts;
    // The colour-emoji font. Every text of the sheet that holds an emoji
    // (names, notes, the clinic's and the doctor's lines, headers and
    // footers alike) is drawn with it where its own font has no glyph; it is
    // loaded once, for the first such text, and its failure fails the layout.
    std::function<Result<QFont>()> emojiFont = loadSheetEmojiFont;
    QColor background = sheet::white;
    std::function<SheetBlock(const SheetPageContext&)> header;
    SheetBlocks body;
    std::function<SheetBlock(const SheetPageContext&)> footer;
};

// Lays the section out into pages. Fails on an unparsable SVG, a QR payload
// too long for its box, an empty image and a block taller than a page.
Result<SheetModel> layoutSheet(const SheetSection& section);

// The same measure the layout uses, for blocks that size themselves from
// their text.
double sheetTextWidth(const QString& text, const QFont& font, double size);

// One space of the font at the size. A text's trailing spaces are not laid
// out, so a row of texts puts this between its parts.
double sheetSpaceWidth(const QFont& font, double size);

// The errors of a sheet's build.
namespace sheet_errors {
Failure svgInvalid();
Failure imageInvalid();
Failure blockTooTall();
Failure tooManyPages();
} // namespace sheet_errors

} // namespace orv
