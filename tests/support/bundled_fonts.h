#pragma once

namespace orv::test {

// Registers the fonts the client ships, as the client's theme does, so text
// is measured in them; false when they are not there.
bool loadBundledFonts();

} // namespace orv::test
