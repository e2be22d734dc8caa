#pragma once
#include "core/print/sheet_layout.h"

namespace orv {

// True while the page being built is the document's last.
bool isLastSheetPage(const SheetPageContext& context);

// "n / N" in muted 7.5, centred, left to right; nothing on a one-page sheet.
SheetBlock sheetPageCounter(const SheetPageContext& context, const QFont& font);

// The foot of every sheet's pages: the sheet's footer block on the last page
// only, then the page counter in the regular font.
SheetBlock sheetPageFooter(const SheetPageContext& context, const SheetBlock& footerBlock, const QFont& regular);

} // namespace orv
