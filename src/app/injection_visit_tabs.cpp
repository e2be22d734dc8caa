// The hosted tabs of the visit workspace. Each tab's feature plugs in here:
// its scope and body are made from the container, so the workspace itself
// never looks anything up. A tab left to visitTabStandIn() shows a stand-in.
#include "app/injection.h"

#include "features/active_visit/presentation/widgets/workspace_column/visit_tab_hosts.h"
#include "features/clinical/presentation/entry/clinical_flags_block.h"
#include "features/clinical/presentation/entry/clinical_tab.h"
#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"
#include "features/lab_referrals/presentation/state/lab_test_search_cubit.h"
#include "features/lab_referrals/presentation/widgets/lab_referral_tab.h"
#include "features/medical_reports/presentation/state/medical_report_bloc.h"
#include "features/medical_reports/presentation/state/template_cubit.h"
#include "features/medical_reports/presentation/widgets/medical_report_scope.h"
#include "features/medical_reports/presentation/widgets/medical_report_tab.h"
#include "features/referrals/presentation/state/referral_bloc.h"
#include "features/referrals/presentation/widgets/referral_scope.h"
#include "features/referrals/presentation/widgets/referral_tab.h"
#include "features/prescribing/presentation/widgets/prescription_tab.h"
#include "features/visit_notes/presentation/entry/visit_notes_scope.h"
#include "features/visit_notes/presentation/widgets/visit_notes_tab.h"

#include "core/analytics/analytics_service.h"
#include "core/attachments/attachment_viewer_deps.h"
#include "core/attachments/cached_image_loader.h"
#include "core/di/service_locator.h"
#include "core/time/clock.h"
#include "core/print/paper_size.h"
#include "core/print/print_service.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/timer_source.h"

#include <QVBoxLayout>

namespace orv {

namespace {

VisitTabHost notesHost()
{
    VisitTabHost host;
    // The page's notes scope is above the workspace.
    host.body = [](const VisitTabBodyArgs& a, QWidget* parent) -> QWidget* {
        VisitNotesBloc* bloc = VisitNotesScope::of(parent);
        if (!bloc)
            return visitTabStandIn().body(a, parent);
        return new VisitNotesTab(*bloc, a.visits, a.currentVisitId, a.pastVisitId, a.readOnly, parent);
    };
    return host;
}

// The Clinical tab reaches the engine itself, on every use.
VisitTabHost clinicalHost()
{
    VisitTabHost host;
    host.body = [](const VisitTabBodyArgs& a, QWidget* parent) -> QWidget* { return new ClinicalTab(a.patientId, parent); };
    return host;
}

// One lab scope per patient around the workspace; the Lab tab's bodies
// (live and past visit) find it above them.
VisitTabHost labHost(ServiceLocator& l)
{
    VisitTabHost host;
    host.scope = [&l](const VisitScopeArgs& a, QWidget* child) -> QWidget* {
        auto clock = l.get<Clock>();
        LabReferralScope::Factories factories{[&l] { return l.get<LabReferralBloc>(); },
                                              [&l] { return l.get<LabTestSearchCubit>(); }};
        // Lab pictures are fetched fresh each time, never through the image cache.
        auto viewerDeps = defaultAttachmentViewerDeps();
        viewerDeps.images = nullptr;
        LabReferralScope::Services services{std::move(viewerDeps), clock.get(), clock};
        std::optional<int> age;
        if (a.patientAge)
            age = int(*a.patientAge);
        auto* scope = new LabReferralScope(a.patientId, age,
                                           a.patientGender.isEmpty() ? std::nullopt : std::optional(a.patientGender),
                                           std::move(factories), std::move(services));
        return new LabReferralScopeHost(scope, child);
    };
    host.body = [](const VisitTabBodyArgs& a, QWidget* parent) -> QWidget* {
        LabReferralScope* scope = LabReferralScope::of(parent);
        if (!scope)
            return visitTabStandIn().body(a, parent);
        return new LabReferralTab(*scope, a.patientId, a.currentVisitId, a.visits, a.pastVisitId, a.readOnly, parent);
    };
    host.update = [](QWidget* body, const VisitTabBodyArgs& a) {
        if (auto* tab = qobject_cast<LabReferralTab*>(body))
            tab->setVisits(a.visits);
    };
    return host;
}

std::optional<int> ageOf(std::optional<qint64> years)
{
    return years ? std::optional<int>(int(*years)) : std::nullopt;
}

std::optional<QString> genderOf(const QString& gender)
{
    return gender.isEmpty() ? std::nullopt : std::optional<QString>(gender);
}

// The referral holder comes from the container when the scope is first
// read; the tab's cards print and keep their links on what is handed here.
VisitTabHost referralHost(ServiceLocator& l)
{
    ServiceLocator* locator = &l;
    VisitTabHost host;
    host.scope = [locator](const VisitScopeArgs& a, QWidget* child) -> QWidget* {
        ReferralScope::Factory make = [locator] { return locator->get<ReferralBloc>(); };
        return new ReferralScope(std::move(make), a.patientId, ageOf(a.patientAge), genderOf(a.patientGender), child);
    };
    host.body = [locator](const VisitTabBodyArgs& a, QWidget* parent) -> QWidget* {
        ReferralBloc* bloc = ReferralScope::of(parent);
        if (!bloc)
            return visitTabStandIn().body(a, parent);
        ReferralCardServices services;
        services.printing = SheetPrinting{locator->get<PaperSizeService>(), locator->get<PrintService>(),
                                          locator->get<ClinicPreferencesService>()};
        auto clock = locator->get<Clock>();
        services.clock = clock.get();
        services.keepAlive = clock;
        services.images = cachedReplyImages(sharedCachedImageLoader());
        // History mode: no visits, only the referrals that shared the past visit.
        const bool history = a.pastVisitId.has_value();
        auto* tab = new ReferralTab(*bloc, a.patientId, a.currentVisitId, history ? QList<Visit>() : a.visits,
                                    a.pastVisitId, history || a.readOnly, ageOf(a.patientAge), genderOf(a.patientGender),
                                    std::move(services), parent);
        return tab;
    };
    host.update = [](QWidget* body, const VisitTabBodyArgs& a) {
        if (auto* tab = qobject_cast<ReferralTab*>(body))
            if (!a.pastVisitId)
                tab->setVisits(a.visits);
    };
    return host;
}

// The report holder comes from the container when the scope is first read;
// each composer gets a template holder of its own.
VisitTabHost reportHost(ServiceLocator& l)
{
    ServiceLocator* locator = &l;
    VisitTabHost host;
    host.scope = [locator](const VisitScopeArgs& a, QWidget* child) -> QWidget* {
        MedicalReportScope::Factory make = [locator] { return locator->get<MedicalReportBloc>(); };
        MedicalReportServices services;
        services.templates = [locator] { return locator->get<TemplateCubit>(); };
        services.printing = SheetPrinting{locator->get<PaperSizeService>(), locator->get<PrintService>(),
                                          locator->get<ClinicPreferencesService>()};
        services.clock = locator->get<Clock>();
        return new MedicalReportScope(std::move(make), std::move(services), a.patientId, ageOf(a.patientAge),
                                      genderOf(a.patientGender), child);
    };
    host.body = [](const VisitTabBodyArgs& a, QWidget* parent) -> QWidget* {
        MedicalReportScope* scope = MedicalReportScope::of(parent);
        if (!scope || !scope->bloc())
            return visitTabStandIn().body(a, parent);
        return new MedicalReportTab(*scope, a.patientId, a.currentVisitId, a.pastVisitId, a.readOnly, a.patientName,
                                    ageOf(a.patientAge), genderOf(a.patientGender), parent);
    };
    return host;
}

// The tab finds the page's visit holder itself once shown; the page's
// prescription holder comes with the arguments.
VisitTabHost prescriptionHost(ServiceLocator& l)
{
    ServiceLocator* locator = &l;
    VisitTabHost host;
    host.body = [locator](const VisitTabBodyArgs& a, QWidget* parent) -> QWidget* {
        if (!a.prescriptions)
            return visitTabStandIn().body(a, parent);
        PrescriptionTabServices services;
        services.prescriptions = std::shared_ptr<PrescriptionBloc>(std::shared_ptr<void>(), a.prescriptions);
        services.search = medicineSearchFieldServices(*locator);
        services.clock = locator->get<Clock>();
        services.timers = locator->get<TimerSource>();
        services.printing = {locator->get<PaperSizeService>(), locator->get<PrintService>(),
                             locator->get<ClinicPreferencesService>()};
        services.analytics = locator->get<AnalyticsService>();
        return new PrescriptionTab(a.drugs, a.readOnly, std::move(services), parent);
    };
    host.update = [](QWidget* body, const VisitTabBodyArgs& a) {
        if (auto* tab = qobject_cast<PrescriptionTab*>(body))
            tab->setDrugs(a.drugs);
    };
    return host;
}

std::shared_ptr<VisitTabHosts> visitTabHosts(ServiceLocator& l)
{
    auto hosts = std::make_shared<VisitTabHosts>();
    hosts->provide(VisitTab::clinical, clinicalHost());
    hosts->provide(VisitTab::note, notesHost());
    hosts->provide(VisitTab::prescription, prescriptionHost(l));
    hosts->provide(VisitTab::lab, labHost(l));
    hosts->provide(VisitTab::referral, referralHost(l));
    hosts->provide(VisitTab::report, reportHost(l));
    hosts->clinicalFlags = [](qint64 patientId, std::function<QWidget*(QWidget*)> below,
                              QWidget* parent) -> QWidget* {
        auto builder = [below = std::move(below)](QWidget* blockParent, ClinicalFlagsStrip* strip) -> QWidget* {
            if (!below)
                return strip;
            auto* box = new QWidget(blockParent);
            auto* column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            column->addWidget(strip);
            column->addWidget(below(box));
            return box;
        };
        return new ClinicalFlagsBlock(patientId, std::move(builder), std::nullopt, parent);
    };
    return hosts;
}

} // namespace

void registerVisitTabHosts(ServiceLocator& s)
{
    s.registerLazySingleton<VisitTabHosts>([](ServiceLocator& l) { return visitTabHosts(l); });
}

} // namespace orv
