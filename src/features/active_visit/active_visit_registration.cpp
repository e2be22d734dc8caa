/*
 * Wires the visit page and its visits table into the application. registerActiveVisitServices
 * tells the locator how to build the table's chain and the page's bloc; provideActiveVisitPages
 * hands the page registry a builder that gathers those objects when a page is opened. Services
 * that may be unregistered are checked with isRegistered first, and the page then goes without
 * them. Lifetimes matter throughout, as several objects receive plain references or pointers to
 * shared services.
 */
#include "features/active_visit/active_visit_registration.h"

#include "features/active_visit/data/datasources/visits_table_remote_data_source.h"
#include "features/active_visit/data/repositories/visits_table_repository_impl.h"
#include "features/active_visit/domain/usecases/get_visits_table_usecase.h"
#include "features/active_visit/presentation/state/visits_table/visits_table_cubit.h"
#include "features/prescribing/domain/usecases/prescription_use_cases.h"
#include "features/active_visit/presentation/state/active_visit_bloc.h"
#include "features/active_visit/presentation/entry/visit_page_lookup.h"
#include "features/active_visit/presentation/entry/visit_tab_hosts.h"
#include "features/active_visit/presentation/pages/active_visit_windows_page.h"
#include "features/patients/presentation/entry/document_picker.h"
#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/visit_notes/presentation/entry/visit_notes_bloc.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/queue/domain/usecases/queue_use_cases.h"

#include "core/analytics/analytics_service.h"
#include "core/attachments/open_attachment.h"
#include "core/config/build_config.h"
#include "core/auth/api_client.h"
#include "core/clinical/session/clinical_session.h"
#include "core/di/registration.h"
#include "core/di/service_locator.h"
#include "core/navigation/page_registry.h"
#include "core/platform/url_launcher.h"
#include "core/router/app_router.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"
#include "core/widgets/navigator.h"

namespace orv {

void registerActiveVisitServices(ServiceLocator& s)
{
    s.registerLazySingleton<VisitsTableRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<VisitsTableRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<VisitsTableRepository, VisitsTableRepositoryImpl, VisitsTableRemoteDataSource,
                   ClinicPreferencesService>(s);
    s.registerFactory<GetVisitsTableUseCase>(
        [](ServiceLocator& l) { return std::make_shared<GetVisitsTableUseCase>(l.get<VisitsTableRepository>()); });
    // A factory rather than a singleton, so one page's table state isn't shared with another's.
    s.registerFactory<VisitsTableCubit>(
        [](ServiceLocator& l) { return std::make_shared<VisitsTableCubit>(l.get<GetVisitsTableUseCase>()); });
    // Clock and timers are held as shared pointers here because the bloc takes them by reference
    // and needs them for its whole life.
    s.registerFactory<ActiveVisitBloc>([](ServiceLocator& l) {
        auto clock = l.get<Clock>();
        auto timers = l.get<TimerSource>();
        // Without the clinical engine the page follows no accepted writes.
        AcceptedWrites writes;
        if (l.isRegistered<clinical::ClinicalSession>()) {
            // Held weakly so that the bloc doesn't keep the clinical session alive. If the session
            // has ended when the writes are asked for, the bloc gets a default-constructed stream
            // instead.
            std::weak_ptr<clinical::ClinicalSession> session = l.get<clinical::ClinicalSession>();
            writes = [session] {
                auto live = session.lock();
                return live ? live->writeAccepted() : Stream<clinical::AcceptedWrite>();
            };
        }
        auto* bloc = new ActiveVisitBloc(
            l.get<GetPatientProfileUseCase>(), l.get<UpdateVisitTitleUseCase>(), l.get<DeleteVisitUseCase>(),
            l.get<GetPatientPrescriptionsUseCase>(), l.get<ClinicPreferencesService>(), l.get<WatchWaitingCountUseCase>(),
            l.get<UploadVisitAttachmentUseCase>(), l.get<GetVisitAttachmentUrlUseCase>(),
            l.get<DeleteVisitAttachmentUseCase>(), l.get<GetPatientAttachmentsUseCase>(),
            l.get<GetPatientAttachmentUrlUseCase>(), l.get<DeletePatientAttachmentUseCase>(), l.get<AnalyticsService>(),
            std::move(writes), *clock, *timers);
        // The deleter owns copies of clock and timers, so neither can be destroyed before the bloc
        // that refers to them. Replacing this with make_shared would drop that guarantee.
        return std::shared_ptr<ActiveVisitBloc>(bloc, [clock, timers](ActiveVisitBloc* b) { delete b; });
    });
}

void provideActiveVisitPages(ServiceLocator& s)
{
    // The builder captures this pointer and uses it whenever a page is opened, and so do the
    // callbacks stored in services; the locator must outlive them all.
    ServiceLocator* locator = &s;
    s.get<PageRegistry>()->provide(QStringLiteral("ActiveVisitWindowsPage"), [locator](const PageRegistry::Args& a) -> QWidget* {
        // Parsed before anything is resolved, so a malformed route creates no bloc and no other
        // page service.
        const auto args = activeVisitPageArgs(a.route);
        // Both paths are built from integer ids; a hand-typed malformed one shows an empty page.
        if (!args)
            return new QWidget(a.parent);
        ActiveVisitPageServices services;
        services.closeVisit = locator->get<CloseVisitUseCase>();
        services.completeEntry = locator->get<CompleteQueueEntryUseCase>();
        services.clock = locator->get<Clock>();
        // Asked first because the tab hosts are optional; the field otherwise keeps its default.
        if (locator->isRegistered<VisitTabHosts>())
            services.tabHosts = locator->get<VisitTabHosts>();
        services.preferences = locator->get<ClinicPreferencesService>();
        services.launcher = locator->get<UrlLauncher>();
        services.timers = locator->get<TimerSource>();
        // Contact and help take raw pointers out of services, so launcher and timers must be
        // assigned above. Moving services into the page later transfers ownership without changing
        // those addresses.
        services.contact = ContactCallDeps{services.launcher.get(), clickToChatUrlSetting(), services.timers.get()};
        services.help = HelpSupportDeps{supportPhoneNumberSetting(), clickToChatUrlSetting(), services.launcher.get(),
                                        services.timers.get()};
        // Passed as a function, so the cubit is created when the page asks for it; being
        // registered as a factory, each call builds another one.
        services.visitsTable = [locator] { return locator->get<VisitsTableCubit>(); };
        services.analytics = locator->get<AnalyticsService>();
        if (locator->isRegistered<DocumentPicker>())
            services.picker = locator->get<DocumentPicker>();
        services.viewer = defaultAttachmentViewerDeps();
        if (locator->isRegistered<VisitNotesBloc>())
            services.notesBloc = [locator] { return locator->get<VisitNotesBloc>(); };
        // An empty result pops without a value, which differs from popping with false. Without a
        // router nothing happens.
        services.close = [](std::optional<bool> result) {
            if (auto* router = RootNavigator::router()) {
                if (result)
                    router->pop(*result);
                else
                    router->pop();
            }
        };
        // Dark when either the route arguments or the application palette ask for it.
        return new ActiveVisitWindowsPage(*args, locator->get<ActiveVisitBloc>(), locator->get<PrescriptionBloc>(),
                                          std::move(services), a.dark || Qv2Palette::of(nullptr).isDark(), a.parent);
    });
}

} // namespace orv
