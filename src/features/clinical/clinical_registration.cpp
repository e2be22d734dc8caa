/*
 * Hooks the clinical widgets into the visit workspace and gives the record editors access to their
 * cubits. Both functions only store callables: widgets are built and cubits looked up when a
 * callable runs, not at registration.
 */
#include "features/clinical/clinical_registration.h"

#include "features/active_visit/presentation/entry/visit_tab_hosts.h"
#include "features/catalogue/presentation/entry/clinical_catalogue_cubit.h"
#include "features/chief_complaints/presentation/entry/chief_complaints_cubit.h"
#include "features/clinical/presentation/entry/clinical_flags_block.h"
#include "features/clinical/presentation/entry/clinical_tab.h"
#include "features/clinical/presentation/widgets/clinical_editor_services.h"

#include "core/di/service_locator.h"

#include <QVBoxLayout>

namespace orv {

void provideClinicalVisitTabs(VisitTabHosts& hosts)
{
    VisitTabHost tab;
    tab.body = [](const VisitTabBodyArgs& a, QWidget* parent) -> QWidget* { return new ClinicalTab(a.patientId, parent); };
    hosts.provide(VisitTab::clinical, std::move(tab));
    // `below` may be empty; otherwise it builds the widget shown under the flags strip.
    hosts.clinicalFlags = [](qint64 patientId, std::function<QWidget*(QWidget*)> below, QWidget* parent) -> QWidget* {
        auto builder = [below = std::move(below)](QWidget* blockParent, ClinicalFlagsStrip* strip) -> QWidget* {
            // With nothing to go below, the strip itself is the content and no wrapper is made.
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
}

// The lookups keep a reference to the locator, so it must outlive their use.
void connectClinicalEditors(ServiceLocator& s)
{
    installClinicalEditorServices({
        [&s]() -> std::shared_ptr<ChiefComplaintsCubit> {
            // Checked on each call: a cubit that isn't registered gives null, and one registered
            // later is found.
            return s.isRegistered<ChiefComplaintsCubit>() ? s.get<ChiefComplaintsCubit>() : nullptr;
        },
        [&s]() -> std::shared_ptr<ClinicalCatalogueCubit> {
            return s.isRegistered<ClinicalCatalogueCubit>() ? s.get<ClinicalCatalogueCubit>() : nullptr;
        },
    });
}

} // namespace orv
