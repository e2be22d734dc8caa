// The hosted tabs of the visit workspace: each tab's feature provides its own
// host from its registration, so the workspace itself never looks anything
// up. A tab no feature provides shows a stand-in.
#include "app/injection.h"

#include "features/active_visit/presentation/entry/visit_tab_hosts.h"
#include "features/clinical/clinical_registration.h"
#include "features/lab_referrals/lab_referrals_registration.h"
#include "features/medical_reports/medical_reports_registration.h"
#include "features/prescribing/prescribing_registration.h"
#include "features/referrals/referrals_registration.h"
#include "features/visit_notes/visit_notes_registration.h"

#include "core/di/service_locator.h"

namespace orv {

void registerVisitTabHosts(ServiceLocator& s)
{
    s.registerLazySingleton<VisitTabHosts>([](ServiceLocator& l) {
        auto hosts = std::make_shared<VisitTabHosts>();
        provideClinicalVisitTabs(*hosts);
        provideVisitNotesTab(*hosts);
        providePrescriptionTab(*hosts, l);
        provideLabReferralTab(*hosts, l);
        provideReferralTab(*hosts, l);
        provideMedicalReportTab(*hosts, l);
        return hosts;
    });
}

} // namespace orv
