#include "core/clinical/session/clinical_session.h"

#include "core/clinical/live/live_clinical_data.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"

namespace orv::clinical {

namespace {
QSet<QString> toSet(const QStringList& keys) { return QSet<QString>(keys.cbegin(), keys.cend()); }
} // namespace

ClinicalSession::ClinicalSession(LiveClinicalData& data, ClinicPreferencesService& preferences,
                                 AuthStatusNotifier& status)
    : data_(data), preferences_(preferences), status_(status)
{
    // Readings must never go out under the next user's token.
    signOut_ = status_.changes().listen([this](bool signedIn) {
        if (!signedIn)
            data_.stopDraining();
    });
}

QCoro::Task<std::optional<qint64>> ClinicalSession::activate()
{
    const auto clinic = preferences_.getClinicId();
    // The author and permissions are in place before the clinic is published:
    // its followers (the unsent pill among them) subscribe as it arrives.
    if (clinic) {
        if (const auto author = preferences_.getDoctorId(); author && status_.isAuthenticated())
            data_.startDraining(*author);
        const auto stored = preferences_.getClinicalPermissions();
        data_.setPermissions(*clinic, ClinicalPermissions{toSet(stored.stageWrite), toSet(stored.collectionRead)});
    }
    activeClinic_.set(clinic);
    if (!clinic)
        co_return std::nullopt;
    co_await data_.refreshAll(*clinic);
    co_return clinic;
}

QCoro::Task<> ClinicalSession::refreshQuietly()
{
    try {
        co_await activate();
    } catch (...) {
    }
}

QCoro::Task<> ClinicalSession::onPatientInvalidated(qint64 patientId)
{
    const auto clinic = activeClinic_.value();
    if (!clinic)
        co_return;
    try {
        co_await data_.onInvalidated(*clinic, patientId);
    } catch (...) {
    }
}

Stream<AcceptedWrite> ClinicalSession::writeAccepted() const { return data_.accepted(); }

} // namespace orv::clinical
