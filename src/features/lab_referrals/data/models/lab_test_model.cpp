/*
 * Reads one catalogue or menu test from JSON: id and name are required, code may be absent.
 */
#include "features/lab_referrals/data/models/lab_test_model.h"

namespace orv {

LabTestModel LabTestModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    LabTestModel m;
    m.id = o["id"].int64();
    m.name = o["name"].string();
    m.code = o["code"].optString();
    return m;
}

} // namespace orv
