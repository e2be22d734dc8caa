#pragma once
#include "core/error/result.h"
#include "core/json/json_view.h"

#include <QCoroTask>
#include <QList>

namespace orv {

// One row of the patient's visits table: a JSON object, keys in the order
// the service sent them.
using VisitsTableRow = Json;

class VisitsTableRepository {
public:
    virtual ~VisitsTableRepository() = default;
    // The selected clinic's table of the patient's visits, in display order.
    virtual QCoro::Task<Result<QList<VisitsTableRow>>> fetchTable(qint64 patientId) = 0;
};

} // namespace orv
