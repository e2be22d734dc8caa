/*
 * Wires the payment feature into the service locator and the page registry. Looking up the cubit
 * pulls in the use case, which pulls in the repository and, on first need, the remote data source.
 * The page is built later, with its lookups made at that moment, so providing it needs only the
 * PageRegistry to be registered already.
 */
#include "features/payments/payments_registration.h"

#include "features/payments/data/datasources/payment_remote_data_source.h"
#include "features/payments/data/repositories/payment_repository_impl.h"
#include "features/payments/domain/usecases/get_payment_summary_use_case.h"
#include "features/payments/presentation/state/payment_summary_cubit.h"
#include "features/payments/presentation/pages/payments_windows_page.h"

#include "core/auth/api_client.h"
#include "core/config/build_config.h"
#include "core/di/registration.h"
#include "core/di/service_locator.h"
#include "core/navigation/page_registry.h"
#include "core/platform/url_launcher.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"

namespace orv {

void registerPaymentServices(ServiceLocator& s)
{
    s.registerLazySingleton<PaymentRemoteDataSource>([](ServiceLocator& l) {
        // The data source keeps only a pointer to this HTTP client, so the client must live as
        // long as it does.
        return std::make_shared<PaymentRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<PaymentRepository, PaymentRepositoryImpl, PaymentRemoteDataSource, ClinicPreferencesService>(s);
    s.registerFactory<GetPaymentSummaryUseCase>([](ServiceLocator& l) {
        return std::make_shared<GetPaymentSummaryUseCase>(l.get<PaymentRepository>());
    });
    s.registerFactory<PaymentSummaryCubit>([](ServiceLocator& l) {
        // The clock outlives the holder: it is held with it.
        auto clock = l.get<Clock>();
        auto* cubit = new PaymentSummaryCubit(l.get<GetPaymentSummaryUseCase>(), *clock);
        // The deleter's capture is what holds the clock: it is released after the deleter has run,
        // so the cubit's destructor can still use it.
        return std::shared_ptr<PaymentSummaryCubit>(cubit, [clock](PaymentSummaryCubit* c) { delete c; });
    });
}

void providePaymentPages(ServiceLocator& s)
{
    ServiceLocator* locator = &s;
    s.get<PageRegistry>()->provide(QStringLiteral("PaymentsWindowsPage"), [locator](const PageRegistry::Args& args) {
        auto timers = locator->get<TimerSource>();
        PaymentsPageDeps deps;
        // A factory lookup, so each page gets a cubit of its own and closing it leaves other pages
        // alone.
        deps.cubit = [locator] { return locator->get<PaymentSummaryCubit>(); };
        deps.help = HelpSupportDeps{supportPhoneNumberSetting(), clickToChatUrlSetting(),
                                    locator->get<UrlLauncher>().get(), timers.get()};
        deps.clock = locator->get<Clock>();
        return static_cast<QWidget*>(new PaymentsWindowsPage(args.dark, std::move(deps), args.parent));
    });
}

} // namespace orv
