/*
 * Loads the account from the remote source and turns transport errors, malformed answers and other
 * standard exceptions into a Failure.
 */
#include "features/account/data/repositories/account_repository_impl.h"

#include "features/account/data/mappers/account_mappers.h"

#include "core/error/transport_failure.h"

#include <exception>

namespace orv {

QCoro::Task<Result<Account>> AccountRepositoryImpl::getAccount()
{
    // The co_await has to stay inside the try, because an exception thrown in the source's
    // coroutine surfaces there.
    try {
        auto model = co_await remote_->getAccount();
        if (!model)
            co_return fail(mapTransportError(model.error()));
        co_return AccountModelMapper::toEntity(*model);
    } catch (const JsonFormatError&) {
        co_return fail(Failure::invalidResponse());
    } catch (const std::exception&) {
        co_return fail(Failure::unexpected());
    }
}

} // namespace orv
