/*
 * Abstract access to the two pick lists, so that callers depend on neither the transport nor the
 * way lists are kept.
 */
#pragma once
#include "core/error/result.h"
#include "features/catalogue/domain/entities/catalogue_item.h"

#include <QCoroTask>
#include <QList>

namespace orv {

class CatalogueRepository {
public:
    virtual ~CatalogueRepository() = default;
    virtual QCoro::Task<Result<QList<CatalogueItem>>> getAllergens() = 0;
    virtual QCoro::Task<Result<QList<CatalogueItem>>> getChronicDiseases() = 0;
};

} // namespace orv
