#include "features/patients/patients_registration.h"

#include "features/patients/data/datasources/patient_remote_data_source.h"
#include "features/patients/data/repositories/patient_repository_impl.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/patients/presentation/entry/patient_attachment_upload_cubit.h"
#include "features/patients/presentation/state/patients_bloc.h"
#include "features/patients/presentation/entry/edit_patient_basic_info_cubit.h"
#include "features/patients/presentation/entry/document_picker.h"
#include "features/patients/presentation/pages/patients_tab_page.h"
#include "features/patients/presentation/widgets/patients_tab_reset.h"

#include "core/auth/api_client.h"
#include "core/config/build_config.h"
#include "core/di/registration.h"
#include "core/navigation/page_registry.h"
#include "core/platform/url_launcher.h"
#include "core/router/app_router.h"
#include "core/widgets/windows/shell_deps.h"
#include "core/widgets/windows/shell_tab.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"
#include "core/widgets/navigator.h"

#include <QPromise>

namespace orv {

void registerPatientServices(ServiceLocator& s)
{
    s.registerLazySingleton<PatientRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<PatientRemoteDataSourceImpl>(l.get<ApiClient>()->http(), *l.get<TimerSource>());
    });
    registerLazyOf<PatientRepository, PatientRepositoryImpl, PatientRemoteDataSource, ClinicPreferencesService>(s);
    registerUseCases<PatientRepository, GetPatientsUseCase, SearchPatientsUseCase, SearchPatientProfilesUseCase,
                     CreatePatientUseCase, UpdatePatientBasicInfoUseCase, GetPatientProfileUseCase, CloseVisitUseCase,
                     UpdateVisitTitleUseCase, DeleteVisitUseCase, UploadVisitAttachmentUseCase,
                     DeleteVisitAttachmentUseCase, GetVisitAttachmentUrlUseCase, GetPatientAttachmentsUseCase,
                     UploadPatientAttachmentUseCase, DeletePatientAttachmentUseCase, GetPatientAttachmentUrlUseCase>(s);
    s.registerLazySingleton<DocumentPicker>([](ServiceLocator&) { return std::make_shared<FileDialogDocumentPicker>(); });
    s.registerFactory<PatientAttachmentUploadCubit>([](ServiceLocator& l) {
        return std::make_shared<PatientAttachmentUploadCubit>(l.get<UploadPatientAttachmentUseCase>());
    });
    // One per Patients tab page, which closes it.
    s.registerFactory<PatientsBloc>([](ServiceLocator& l) {
        return std::make_shared<PatientsBloc>(l.get<GetPatientsUseCase>(), l.get<SearchPatientProfilesUseCase>(),
                                              *l.get<TimerSource>());
    });
    // One per opening of the "Edit patient" form.
    s.registerFactory<EditPatientBasicInfoCubit>([](ServiceLocator& l) {
        return std::make_shared<EditPatientBasicInfoCubit>(l.get<UpdatePatientBasicInfoUseCase>());
    });
}

void providePatientsPages(ServiceLocator& s)
{
    ServiceLocator* locator = &s;
    s.get<PageRegistry>()->provide(QStringLiteral("PatientsPage"), [locator](const PageRegistry::Args& args) {
        TimerSource* timers = locator->get<TimerSource>().get();
        UrlLauncher* launcher = locator->get<UrlLauncher>().get();
        PatientsPageDeps deps;
        deps.bloc = [locator] { return locator->get<PatientsBloc>(); };
        deps.capabilities = [prefs = locator->get<ClinicPreferencesService>()] { return prefs->getCapabilities(); };
        deps.editCubit = [locator] { return locator->get<EditPatientBasicInfoCubit>(); };
        deps.push = [](const QString& location) {
            if (auto* router = RootNavigator::router())
                return router->push(location);
            // No router: the page came back without a result.
            QPromise<std::any> none;
            none.start();
            none.addResult(std::any());
            none.finish();
            return none.future();
        };
        deps.help = HelpSupportDeps{supportPhoneNumberSetting(), clickToChatUrlSetting(), launcher, timers};
        deps.contact = ContactCallDeps{launcher, clickToChatUrlSetting(), timers};
        deps.clock = locator->get<Clock>();
        deps.timers = timers;
        return static_cast<QWidget*>(new PatientsTabPage(args.dark, std::move(deps), args.parent));
    });
}

void setPatientsPageDark(QWidget* page, bool dark)
{
    if (auto* patients = qobject_cast<PatientsTabPage*>(page))
        patients->setDark(dark);
}

void providePatientsShellTab(AppSidebarV2Deps& deps)
{
    deps.pages[std::size_t(shellTabIndex(ShellTab::patients))].setDark = setPatientsPageDark;
    deps.requestPatientsTabReset = requestPatientsTabReset;
}

} // namespace orv
