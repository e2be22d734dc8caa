#pragma once
#include "features/prescribing/domain/entities/prescription.h"
#include "features/active_visit/presentation/entry/active_visit_state.h"
#include "features/patients/domain/entities/patient.h"

#include "core/widgets/visit_draft_registry.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace orv {

class PrescriptionBloc;

// What a hosted tab's body is made with. Live bodies have no past visit;
// the read-only bodies of a past visit have it.
struct VisitTabBodyArgs {
    VisitTab tab = VisitTab::clinical;
    qint64 patientId = 0;
    QString patientName;
    std::optional<qint64> patientAge; // whole years, as stored
    QString patientGender;
    std::optional<qint64> currentVisitId;
    // Newest first. The live referral body gets the current visit with the
    // page's live files and note; the past referral body gets none.
    QList<Visit> visits;
    std::optional<qint64> pastVisitId;
    // Read-only, or for the send-only tabs send-disabled.
    bool readOnly = false;
    // The prescription tab's lines: the current visit's (live) or the past visit's.
    QList<PrescriptionDrug> drugs;
    // The page's prescription holder; outlives every body.
    PrescriptionBloc* prescriptions = nullptr;
};

// What a per-patient scope is made with.
struct VisitScopeArgs {
    qint64 patientId = 0;
    std::optional<qint64> patientAge;
    QString patientGender;
};

// How one tab of the visit workspace is hosted. Every function may be empty.
struct VisitTabHost {
    // Wraps child in the feature's scope for one patient (referral, lab and
    // report tabs). The scope lays child out filling itself, makes its state
    // holder when first needed and closes it when it goes; a body finds it
    // by walking up from its parent. Another patient gets a new scope.
    std::function<QWidget*(const VisitScopeArgs&, QWidget* child)> scope;
    // Makes the tab's body under parent (inside the scopes).
    std::function<QWidget*(const VisitTabBodyArgs&, QWidget* parent)> body;
    // Hands a mounted body its later arguments (new visits, lines); without
    // it a body keeps those it was made with.
    std::function<void(QWidget* body, const VisitTabBodyArgs&)> update;
};

// The hosts of the workspace tabs, filled once at start-up: the composition
// root hands them to each tab's feature, which provides its own. A tab with no body host shows a stand-in under its name.
class VisitTabHosts {
public:
    void provide(VisitTab tab, VisitTabHost host) { hosts_[tab] = std::move(host); }
    // None when nothing was provided for the tab.
    const VisitTabHost* host(VisitTab tab) const
    {
        const auto it = hosts_.find(tab);
        return it == hosts_.end() ? nullptr : &it->second;
    }

    // The clinical flags of the patient column (not for a seeded page);
    // `below` makes what follows the strip, shown only with the strip.
    using FlagsBlock = std::function<QWidget*(qint64 patientId, std::function<QWidget*(QWidget* parent)> below,
                                              QWidget* parent)>;
    FlagsBlock clinicalFlags;

private:
    std::map<VisitTab, VisitTabHost> hosts_;
};

// A stored age and gender as the tabs' scopes and bodies take them.
std::optional<int> visitPatientAge(std::optional<qint64> years);
std::optional<QString> visitPatientGender(const QString& gender);

class AppLocalizations;

// The tab's label and icon name.
QString visitTabLabel(VisitTab tab, const AppLocalizations& l);
QString visitTabIcon(VisitTab tab);
// The tab's draft slot; the Report tab has none.
std::optional<VisitDraftSlot> visitTabDraftSlot(VisitTab tab);

// The class name of the tab's body ("ClinicalTab", "VisitNotesTab", …); a
// stand-in carries it as its object name.
QString visitTabBodyName(VisitTab tab);

// A stand-in body: the tab's name, "Read-only" when it is, and (writable,
// with a draft slot) a text field whose content marks the tab's slot.
VisitTabHost visitTabStandIn();

} // namespace orv
