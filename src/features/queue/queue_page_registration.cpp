/*
 * Hands the page registry a recipe that builds the Queue tab when the registry asks for it, and
 * restyles a tab that already exists. The recipe collects what the page needs from the service
 * locator into one QueuePageDeps value and moves that into the new widget. State holders travel as
 * factories, so the page decides when each one is looked up.
 */
#include "features/queue/queue_page_registration.h"

#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/patients/presentation/entry/patient_attachment_upload_cubit.h"
#include "features/patients/presentation/entry/edit_patient_basic_info_cubit.h"
#include "features/patients/presentation/entry/document_picker.h"
#include "features/queue/domain/usecases/queue_use_cases.h"
#include "features/queue/presentation/state/queue_v2_bloc.h"
#include "features/queue/presentation/pages/queue_windows_page_v2.h"

#include "core/config/build_config.h"
#include "core/di/service_locator.h"
#include "core/navigation/page_registry.h"
#include "core/platform/url_launcher.h"
#include "core/router/app_router.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"
#include "core/widgets/navigator.h"

namespace orv {

void provideQueuePages(ServiceLocator& s)
{
    // The recipe and the factories inside it run after this function has returned and look
    // services up through this pointer, so the locator has to outlive them.
    ServiceLocator* locator = &s;
    s.get<PageRegistry>()->provide(QStringLiteral("QueueWindowsPageV2"), [locator](const PageRegistry::Args& args) {
        auto timers = locator->get<TimerSource>();
        auto launcher = locator->get<UrlLauncher>();
        QueuePageDeps deps;
        // Left as a factory because QueueV2Bloc is registered as one: a call makes a fresh bloc
        // and moves the right to disconnect to it.
        deps.bloc = [locator] { return locator->get<QueueV2Bloc>(); };
        deps.uploads = [locator] { return locator->get<PatientAttachmentUploadCubit>(); };
        deps.preferences = locator->get<ClinicPreferencesService>();
        deps.search = locator->get<SearchPatientsUseCase>();
        deps.editPatient = [locator] { return locator->get<EditPatientBasicInfoCubit>(); };
        deps.picker = locator->get<DocumentPicker>();
        // Launcher and timers go in as raw pointers, which keep nothing alive, so both services
        // have to outlive the page.
        deps.help = HelpSupportDeps{supportPhoneNumberSetting(), clickToChatUrlSetting(), launcher.get(), timers.get()};
        deps.contact = ContactCallDeps{launcher.get(), clickToChatUrlSetting(), timers.get()};
        deps.clock = locator->get<Clock>();
        // Reads deps.preferences and deps.clock, so it must stay below the lines that fill them.
        deps.endVisit = QueueEndVisitDeps{deps.preferences, locator->get<GetPatientProfileUseCase>(),
                                          locator->get<CloseVisitUseCase>(), locator->get<CompleteQueueEntryUseCase>(),
                                          deps.clock};
        // The router is looked up on each call rather than captured; while there is none, the
        // navigation does nothing.
        deps.navigation.push = [](const QString& location, std::any extra) {
            if (auto* router = RootNavigator::router())
                router->push(location, std::move(extra));
        };
        deps.navigation.go = [](const QString& location) {
            if (auto* router = RootNavigator::router())
                router->go(location);
        };
        deps.timers = timers.get();
        // The cast makes QWidget* the lambda's return type in place of the concrete page class.
        return static_cast<QWidget*>(new QueueWindowsPageV2(args.dark, std::move(deps), args.parent));
    });
}

void setQueuePageDark(QWidget* page, bool dark)
{
    // qobject_cast gives null for a null widget or another kind of page, and the call then changes
    // nothing.
    if (auto* queue = qobject_cast<QueueWindowsPageV2*>(page))
        queue->setDark(dark);
}

} // namespace orv
