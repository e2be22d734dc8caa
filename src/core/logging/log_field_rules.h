#pragma once
#include <string_view>

namespace orv {

// Which JSON fields of bodies and frames the session log may show. A text is
// masked unless its key is known to carry no personal or clinical text: a
// list of what may pass stays right when the service adds a field, a list of
// what to hide would not.
namespace LogFieldRules {

// The field's value is masked whatever it holds (names, phones, secrets,
// signed addresses, clinical values), also a number, a map or a list.
bool masksWholeValue(std::string_view key);

// A text under this key is shown as it is (ids, codes, states, times…).
bool showsText(std::string_view key);

} // namespace LogFieldRules

} // namespace orv
