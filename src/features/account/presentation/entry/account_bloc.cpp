/*
 * Answers a fetch with the loading state, then with either the account or the failure, and tells
 * analytics who the user is on success.
 */
#include "features/account/presentation/entry/account_bloc.h"

#include "core/analytics/analytics_service.h"

namespace orv {

AccountBloc::AccountBloc(std::shared_ptr<GetAccountUseCase> getAccount, std::shared_ptr<AnalyticsService> analytics,
                         QObject* parent)
    : Bloc(AccountState{AccountInitial{}}, parent), getAccount_(std::move(getAccount)), analytics_(std::move(analytics))
{
    on<FetchAccount>([this](const FetchAccount&, Emitter em) { return onFetchAccount(em); });
}

QCoro::Task<> AccountBloc::onFetchAccount(Emitter emit)
{
    emit(AccountState{AccountLoading{}});
    // Copied before the await so that the code after it doesn't touch members.
    auto useCase = getAccount_;
    auto analytics = analytics_;
    auto result = co_await useCase->call();
    // The emitter may be done by the time the answer arrives; then neither the state nor analytics
    // is updated.
    if (emit.isDone())
        co_return;
    if (!result) {
        emit(AccountState{AccountError{result.error()}});
        co_return;
    }
    Json props = Json::object();
    props["clinic_count"] = result->clinics.size();
    analytics->identify(QString::number(result->id), std::move(props));
    emit(AccountState{AccountLoaded{*result}});
}

} // namespace orv
