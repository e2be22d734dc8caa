#pragma once
#include "features/active_visit/domain/repositories/visits_table_repository.h"

#include "core/error/failure.h"

#include <optional>

namespace orv {

enum class VisitsTableStatus { initial, loading, loaded, error };

struct VisitsTableState {
    VisitsTableStatus status = VisitsTableStatus::initial;
    // The last rows received; a failed reload keeps them.
    QList<VisitsTableRow> rows;
    std::optional<Failure> failure;
};

} // namespace orv
