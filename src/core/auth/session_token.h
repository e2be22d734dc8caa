#pragma once
#include <QString>

#include <optional>

namespace orv {

// Whether a stored access token stands for a session: an empty one does not.
inline bool isSessionToken(const std::optional<QString>& token) { return token && !token->isEmpty(); }

} // namespace orv
