#pragma once
#include "features/clinic_members/data/datasources/clinic_members_remote_data_source.h"
#include "features/clinic_members/data/repositories/clinic_members_repository_impl.h"

#include "features/clinic_roles/admin_service_stack.h"

namespace orv::test {

// The staff repository over the roles repository of the same stack.
struct MembersStack : AdminServiceStack {
    using AdminServiceStack::AdminServiceStack;

    std::shared_ptr<ClinicMembersRepository> members = std::make_shared<ClinicMembersRepositoryImpl>(
        std::make_shared<ClinicMembersRemoteDataSourceImpl>(api->http()), roles, preferences);
};

} // namespace orv::test
