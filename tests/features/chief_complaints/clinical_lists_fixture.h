/*
 * Sets up what the tests of both clinical lists share: a signed-in connection to a local service,
 * the demo lists it answers with, and one repository for each list. The cubit helpers build a new
 * cubit on every call over the same repository, so tests can see what outlives a cubit.
 */
#pragma once
#include "support/signed_in_service.h"

#include "fake_clinical_lists.h"

#include "features/catalogue/data/datasources/catalogue_remote_data_source.h"
#include "features/catalogue/data/repositories/catalogue_repository_impl.h"
#include "features/catalogue/presentation/entry/clinical_catalogue_cubit.h"
#include "features/chief_complaints/data/datasources/chief_complaint_remote_data_source.h"
#include "features/chief_complaints/data/repositories/chief_complaint_repository_impl.h"
#include "features/chief_complaints/presentation/entry/chief_complaints_cubit.h"

#include <gtest/gtest.h>

namespace orv::test {

// The real data layers of both lists over the local test service, with the
// demo lists loaded; one repository of each, as the container holds them.
class ClinicalListsTest : public ::testing::Test {
protected:
    // The body runs after all members are built, so `lists` and the service behind it are ready to
    // be filled.
    ClinicalListsTest() { fake::addDemoClinicalLists(lists); }

    std::unique_ptr<ClinicalCatalogueCubit> catalogueCubit()
    {
        return std::make_unique<ClinicalCatalogueCubit>(std::make_shared<GetCatalogueUseCase>(catalogue));
    }
    std::unique_ptr<ChiefComplaintsCubit> complaintsCubit()
    {
        return std::make_unique<ChiefComplaintsCubit>(std::make_shared<GetChiefComplaintsUseCase>(complaints));
    }
    int requestsTo(const char* path) const { return net.service.countOf(QStringLiteral("GET"), QString::fromLatin1(path)); }

    // Must stay the first member: the lists and both repositories are built from it, in the order
    // declared.
    SignedInService net;
    fake::FakeClinicalLists lists{net.service, &net.session};
    std::shared_ptr<CatalogueRepositoryImpl> catalogue = std::make_shared<CatalogueRepositoryImpl>(
        std::make_shared<CatalogueRemoteDataSourceImpl>(net.api->http()));
    // Takes the preferences as well, because the complaints are asked for the clinic saved there.
    std::shared_ptr<ChiefComplaintRepositoryImpl> complaints = std::make_shared<ChiefComplaintRepositoryImpl>(
        std::make_shared<ChiefComplaintRemoteDataSourceImpl>(net.api->http()), net.preferences);
};

} // namespace orv::test
