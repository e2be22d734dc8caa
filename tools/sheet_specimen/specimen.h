#pragma once
#include "core/print/sheet_layout.h"

namespace orv {

// Three pages: a header with the logo on each, Arabic and English
// paragraphs, a name with an emoji, and a footer block with a QR code on the
// last page, in the language's direction.
Result<SheetModel> buildSpecimen(const PageFormat& format, bool arabic);

} // namespace orv
