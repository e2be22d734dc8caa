/*
 * Reads a lab from a JSON object in which id and name are required.
 */
#include "features/lab_referrals/data/models/lab_model.h"

namespace orv {

LabModel LabModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    LabModel m;
    m.id = o["id"].int64();
    m.name = o["name"].string();
    m.phone = o["phone"].optString().value_or(QString());
    return m;
}

} // namespace orv
