/*
 * Wires a real prescription bloc to scripted repositories, recording analytics and a virtual
 * clock, so tests can drive it and inspect what it did. Events go in through `run` or `bloc.add`,
 * the use cases pass them to the scripts, and results come back as `state()`, `saved` and
 * `states`.
 */
#pragma once
#include "core/time/random_source.h"
#include "features/prescribing/presentation/entry/prescription_bloc.h"

#include "features/prescribing/domain/usecases/prescription_use_cases.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"

#include "features/prescribing/scripted_repositories.h"
#include "support/recording_analytics.h"
#include "support/virtual_time.h"

namespace orv::test {

// One holder over scripted repositories, on virtual time.
struct Harness {
    std::shared_ptr<ScriptedPrescriptions> rx = std::make_shared<ScriptedPrescriptions>();
    std::shared_ptr<ScriptedMedicine> medicine = std::make_shared<ScriptedMedicine>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    VirtualTime time;
    // The collaborators are declared above, because members initialise in declaration order and
    // this initialiser reads them.
    PrescriptionBloc bloc{std::make_shared<CreatePrescriptionUseCase>(rx),
                          std::make_shared<UpdatePrescriptionUseCase>(rx),
                          std::make_shared<SignPrescriptionUseCase>(rx),
                          std::make_shared<RevokePrescriptionUseCase>(rx),
                          std::make_shared<SendPrescriptionUseCase>(rx), std::make_shared<GetPatientPrescriptionsUseCase>(rx),
                          std::make_shared<CheckDrugInteractionsUseCase>(medicine),
                          analytics,
                          time,
                          time, SecureRandom::instance()};
    QList<Prescription> saved;
    QList<PrescriptionState> states;

    explicit Harness(std::optional<Prescription> held = std::nullopt)
    {
        // Seeding comes before the load event, so the repository already knows the prescription.
        // The recorders are connected afterwards, so nothing this `add` emits at once lands in
        // `saved` or `states`.
        if (held) {
            rx->seed(*held);
            bloc.add(PrescriptionLoaded{held});
        }
        QObject::connect(&bloc, &PrescriptionBloc::prescriptionSaved, [this](const Prescription& p) { saved << p; });
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { states << bloc.state(); });
    }
    const PrescriptionState& state() const { return bloc.state(); }
    void run(const std::vector<PrescriptionEvent>& events)
    {
        for (const auto& e : events)
            bloc.add(e);
    }
};

} // namespace orv::test
