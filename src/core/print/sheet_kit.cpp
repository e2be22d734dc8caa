/*
 * Builds the foot of a page from its zero-based index and a page count that may still be a guess
 * while the layout is settling.
 */
#include "core/print/sheet_kit.h"

namespace orv {

// At least rather than equal: the layout also asks for pages past its guessed count, which count
// as last ones.
bool isLastSheetPage(const SheetPageContext& context) { return context.index + 1 >= context.count; }

SheetBlock sheetPageCounter(const SheetPageContext& context, const QFont& font)
{
    if (context.count < 2)
        return SheetSpacer{};
    return SheetText{.text = QString::number(context.index + 1) + QStringLiteral(" / ") + QString::number(context.count),
                     .font = font,
                     .size = 7.5,
                     .color = sheet::muted,
                     .direction = Qt::LeftToRight,
                     .align = SheetTextAlign::center};
}

SheetBlock sheetPageFooter(const SheetPageContext& context, const SheetBlock& footerBlock, const QFont& regular)
{
    SheetColumn column;
    if (isLastSheetPage(context))
        column.children.push_back(footerBlock);
    column.children.push_back(sheetPageCounter(context, regular));
    return column;
}

} // namespace orv
