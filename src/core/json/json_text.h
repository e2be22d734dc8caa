#pragma once
#include "core/json/json_view.h"

#include <string_view>

namespace orv {

// Deeper than any answer, frame or stored value of ours. Copying, comparing
// and printing a JSON value recurse once per level, so a text nested far
// deeper would end the process on its stack instead of failing.
inline constexpr int kMaxJsonDepth = 128;

// The JSON value of outside text, or a discarded value when the text is not
// JSON or nests deeper than kMaxJsonDepth.
Json parseJsonText(std::string_view text);

} // namespace orv
