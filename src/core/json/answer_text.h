#pragma once
#include "core/json/json_view.h"

#include <string_view>

namespace orv {

// The text an answer object holds under `key`, as a download link's "url"
// or a drafted letter; JsonFormatError when the answer is no object or the
// key is missing, null or not a text.
inline QString answerText(const Json& answer, std::string_view key)
{
    return JsonView(answer).object()[key].string();
}

} // namespace orv
