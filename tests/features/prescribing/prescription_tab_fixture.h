/*
 * Supplies the parts a prescription tab needs in a test: a visit state set by hand, a ready
 * patient page and services built over a Harness. The test owns the Harness and has to keep it
 * alive longer than the services, which point into it.
 */
#pragma once
#include "features/prescribing/presentation/widgets/prescription_controls.h"

#include "features/prescribing/prescription_harness.h"

namespace orv::test {

inline const QString kSignRight = QStringLiteral("prescription.sign");
// Uses kSignRight, so it must stay below it: initialisation follows the order of definition.
inline const QSet<QString> kDoctorRights{QStringLiteral("prescription.read"), QStringLiteral("prescription.write"),
                                         kSignRight};

// The visit page's state, set by the test.
class StubVisit final : public Cubit<ActiveVisitState> {
public:
    StubVisit() : Cubit(ActiveVisitState()) {}
    void set(ActiveVisitState s) { emitState(std::move(s)); }
};

// Patient 12 with visit 70 in progress and shown.
inline ActiveVisitLoaded stubPage(ClinicCapabilities caps = ClinicCapabilities(kDoctorRights, true))
{
    ActiveVisitLoaded p;
    p.patient.id = 12;
    p.patient.fullName = QStringLiteral("Sara Ali");
    p.patient.gender = QStringLiteral("female");
    p.patient.age = 34;
    // Equal ids mean that the visit shown is the one in progress.
    p.currentVisitId = 70;
    p.selectedVisitId = 70;
    p.capabilities = std::move(caps);
    return p;
}

// The tab's services over the harness's holder, catalogue and time.
inline PrescriptionTabServices tabServices(Harness& h, std::shared_ptr<StubVisit> visit)
{
    PrescriptionTabServices services;
    // An empty owner makes this a pointer that never deletes the harness's bloc and does not keep
    // it alive either.
    services.prescriptions = std::shared_ptr<PrescriptionBloc>(std::shared_ptr<void>(), &h.bloc);
    services.visit = std::move(visit);
    auto catalogue = h.medicine;
    auto* time = &h.time;
    // Each call makes a new search cubit, while the catalogue and the time source are shared.
    services.search = {[catalogue, time] {
                           return std::make_shared<MedicineSearchCubit>(std::make_shared<SearchMedicinesUseCase>(catalogue),
                                                                        *time);
                       },
                       std::shared_ptr<TimerSource>(std::shared_ptr<void>(), time)};
    services.clock = std::shared_ptr<Clock>(std::shared_ptr<void>(), time);
    services.timers = std::shared_ptr<TimerSource>(std::shared_ptr<void>(), time);
    return services;
}

} // namespace orv::test
