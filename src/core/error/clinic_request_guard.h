#pragma once
#include "core/error/result.h"
#include "core/error/transport_failure.h"
#include "core/json/json_view.h"
#include "core/network/http_types.h"

#include <QCoroTask>

#include <exception>
#include <expected>
#include <optional>
#include <type_traits>

namespace orv {

// Thrown by a guarded request to answer a failure exactly as it is.
struct CarriedFailure {
    Failure failure;
};

// Runs one request: a transport error becomes mapTransportError of it, a
// malformed answer "invalid_response", anything else "unexpected".
// `request()` answers std::expected<T, HttpError>.
template <typename T, typename Request>
QCoro::Task<Result<T>> guardRequest(Request request)
{
    try {
        std::expected<T, HttpError> answer = co_await request();
        if (!answer)
            co_return fail(mapTransportError(answer.error()));
        if constexpr (std::is_void_v<T>)
            co_return Result<void>{};
        else
            co_return std::move(*answer);
    } catch (const CarriedFailure& carried) {
        co_return fail(carried.failure);
    } catch (const JsonFormatError&) {
        co_return fail(Failure::invalidResponse());
    } catch (...) {
        co_return fail(Failure::unexpected());
    }
}

// The same for a request of the selected clinic: without a clinic it answers
// "NO_CLINIC_SELECTED" and sends nothing. `request(clinicId)` answers
// std::expected<T, HttpError>.
template <typename T, typename Request>
QCoro::Task<Result<T>> guardClinicRequest(std::optional<qint64> clinicId, Request request)
{
    if (!clinicId)
        co_return fail(Failure::noClinicSelected());
    auto bound = [request = std::move(request), clinic = *clinicId]() mutable { return request(clinic); };
    co_return co_await guardRequest<T>(std::move(bound));
}

} // namespace orv
