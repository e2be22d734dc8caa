#pragma once
#include "core/async/observable.h"
#include "core/async/subscription.h"
#include "core/clinical/resolve/view_types.h"

#include <QCoroTask>

#include <optional>

namespace orv {
class AuthStatusNotifier;
class ClinicPreferencesService;
} // namespace orv

namespace orv::clinical {

class LiveClinicalData;

// The one bridge between the signed-in session and the clinical engine:
// activates it for the selected clinic (author, permissions, drain, clinic
// refresh), forwards invalidations and publishes accepted readings. Signing
// out stops the drain at once.
class ClinicalSession {
public:
    ClinicalSession(LiveClinicalData& data, ClinicPreferencesService& preferences, AuthStatusNotifier& status);

    // The selected clinic's id once refreshed, or none without a selection.
    QCoro::Task<std::optional<qint64>> activate();
    // activate with every error swallowed.
    QCoro::Task<> refreshQuietly();
    QCoro::Task<> onPatientInvalidated(qint64 patientId);

    Stream<AcceptedWrite> writeAccepted() const;
    std::optional<qint64> activeClinicId() const { return activeClinic_.value(); }
    const Observable<std::optional<qint64>>& activeClinic() const { return activeClinic_; }

private:
    LiveClinicalData& data_;
    ClinicPreferencesService& preferences_;
    AuthStatusNotifier& status_;
    Observable<std::optional<qint64>> activeClinic_{std::nullopt};
    Subscription signOut_;
};

} // namespace orv::clinical
