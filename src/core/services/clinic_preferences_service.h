#pragma once
#include "core/async/observable.h"
#include "core/error/result.h"
#include "core/services/clinic_capabilities.h"
#include "core/services/clinic_records.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

class PreferenceStore;

struct ClinicalPermissions {
    QStringList collectionRead;
    QStringList stageWrite;

    friend bool operator==(const ClinicalPermissions&, const ClinicalPermissions&) = default;
};

struct ClinicDisplay {
    std::optional<QString> name;
    QString roleNameAr;
    std::optional<QString> roleNameEn;

    friend bool operator==(const ClinicDisplay&, const ClinicDisplay&) = default;
};

// The selected clinic, the signed-in user's standing in it and a few layout
// choices, kept in the preference store and read from it on every call.
// `revision` rises after every saved clinic, saved physician flag and clear,
// so whatever is keyed on it is rebuilt for the new clinic.
class ClinicPreferencesService {
public:
    explicit ClinicPreferencesService(PreferenceStore& store) : store_(&store) {}

    Observable<int>& revision() { return revision_; }
    const Observable<int>& revision() const { return revision_; }

    Result<void> saveClinic(const ClinicSelection& clinic);
    Result<void> saveIsPhysician(bool isPhysician);
    Result<void> saveDoctorId(qint64 id);
    Result<void> saveDoctorName(const QString& name);
    // Forgets the clinic and the user; address, registration number and the
    // layout and referral choices stay.
    Result<void> clear();

    std::optional<qint64> getClinicId() const;
    std::optional<QString> getClinicName() const;
    std::optional<qint64> getDoctorId() const;
    std::optional<QString> getDoctorName() const;
    std::optional<QString> getClinicAddress() const;
    std::optional<QString> getClinicRegistrationNumber() const;
    qint64 getDefaultVisitFee() const;
    // Empty, never partial, when the stored list does not decode.
    QList<ClinicDoctor> getClinicDoctors() const;
    ClinicalPermissions getClinicalPermissions() const;
    ClinicCapabilities getCapabilities() const;
    ClinicDisplay getClinicDisplay() const;

    Result<void> saveLastSelectedDoctorId(qint64 id);
    std::optional<qint64> getLastSelectedDoctorId() const;
    Result<void> saveCollapsedClinicalFlags(const QSet<QString>& keys);
    QSet<QString> getCollapsedClinicalFlags() const;
    Result<void> saveCollapsedVisitHistory(bool collapsed);
    bool getCollapsedVisitHistory() const;
    Result<void> saveClinicalTabLayout(const QString& layout);
    std::optional<QString> getClinicalTabLayout() const;
    Result<void> saveReferralDelivery(const QString& mode);
    // Falls back to the older key of the same choice.
    std::optional<QString> getReferralDelivery() const;

    // The 15 keys clear() removes.
    static const QStringList& clearedKeys();

private:
    PreferenceStore* store_;
    Observable<int> revision_{0};
};

} // namespace orv
