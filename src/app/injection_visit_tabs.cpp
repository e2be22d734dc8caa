// The hosted tabs of the visit workspace. Each tab's feature plugs in here:
// its scope and body are made from the container, so the workspace itself
// never looks anything up. A tab left to visitTabStandIn() shows a stand-in.
#include "app/injection.h"

#include "features/active_visit/presentation/shared/widgets/workspace_column/visit_tab_hosts.h"
#include "features/clinical/presentation/entry/clinical_flags_block.h"
#include "features/clinical/presentation/entry/clinical_tab.h"
#include "features/visit_notes/presentation/widgets/visit_notes_scope.h"
#include "features/visit_notes/presentation/widgets/visit_notes_tab.h"

#include "core/di/service_locator.h"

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

std::shared_ptr<VisitTabHosts> visitTabHosts(ServiceLocator&)
{
    auto hosts = std::make_shared<VisitTabHosts>();
    hosts->provide(VisitTab::clinical, clinicalHost());
    hosts->provide(VisitTab::note, notesHost());
    hosts->provide(VisitTab::prescription, visitTabStandIn());
    hosts->provide(VisitTab::lab, visitTabStandIn());
    hosts->provide(VisitTab::referral, visitTabStandIn());
    hosts->provide(VisitTab::report, visitTabStandIn());
    hosts->clinicalFlags = [](qint64 patientId, QWidget* parent) -> QWidget* {
        return new ClinicalFlagsBlock(patientId, [](QWidget*, ClinicalFlagsStrip* strip) -> QWidget* { return strip; },
                                      std::nullopt, parent);
    };
    return hosts;
}

} // namespace

void registerVisitTabHosts(ServiceLocator& s)
{
    s.registerLazySingleton<VisitTabHosts>([](ServiceLocator& l) { return visitTabHosts(l); });
}

} // namespace orv
