/*
 * Counts the roles, not their members, that manage the clinic besides the one with the given id.
 */
#include "features/clinic_roles/domain/entities/clinic_roles_data.h"

#include <algorithm>

namespace orv {

int ClinicRolesData::otherManagerCount(qint64 roleId) const
{
    return int(std::count_if(roles.cbegin(), roles.cend(),
                             [roleId](const RoleDefinition& r) { return r.id != roleId && r.managesClinic; }));
}

} // namespace orv
