#pragma once
#include "core/error/failure.h"

#include <expected>

namespace orv {

// Either a Failure or the value; repositories and use cases never throw.
template <typename T>
using Result = std::expected<T, Failure>;

inline std::unexpected<Failure> fail(Failure f) { return std::unexpected<Failure>(std::move(f)); }

} // namespace orv
