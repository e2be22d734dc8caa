#pragma once
#include "core/print/sheet_layout.h"

namespace orv {

// Several pages: a header with the logo and the demo doctor's identity lines
// on each, Arabic and English paragraphs, a name with an emoji, and on the
// last page the clinic lines, an Arabic and an English footer band with the
// QR code of a public link, and the brand credit; in the language's
// direction.
Result<SheetModel> buildSpecimen(const PageFormat& format, bool arabic);

// The link both footer bands encode.
QString specimenVerifyUrl();

} // namespace orv
