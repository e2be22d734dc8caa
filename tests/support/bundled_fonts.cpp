/*
 * Asks the theme for its primary font first, then looks up the Arabic fallback.
 */
#include "support/bundled_fonts.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_text.h"

#include <QFontDatabase>

namespace orv::test {

bool loadBundledFonts()
{
    return AppText::primaryAvailable() && QFontDatabase::families().contains(AppFonts::arabicFallback());
}

} // namespace orv::test
