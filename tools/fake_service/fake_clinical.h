#pragma once
#include <functional>
#include "fake_service.h"

#include <QHash>
#include <QMap>
#include <QStringList>

#include <optional>

namespace orv::fake {

class FakeSession;

// The clinical sync routes and the recorded-value upload, with in-memory
// clinics. An accepted upload lands on the patient's open visit when it
// carries a visit id, on the patient otherwise (a height on both); a repeated idempotency key
// is answered as accepted without being applied again.
class FakeClinical {
public:
    // With a session, every route needs a valid access token.
    explicit FakeClinical(FakeService& service, const FakeSession* session = nullptr);

    void setBlueprint(qint64 clinicId, Json stages, std::optional<QString> etag = std::nullopt);
    void addPatient(qint64 clinicId, qint64 patientId, bool inWorkingSet = true, Json properties = Json::array());
    void openVisit(qint64 clinicId, qint64 patientId, qint64 visitId, const QString& createdAt);
    bool hasPatient(qint64 clinicId, qint64 patientId) const
    {
        return clinics_.contains(clinicId) && clinics_[clinicId].patients.contains(patientId);
    }
    bool hasVisit(qint64 clinicId, qint64 visitId) const;
    // The visit closed now: its readings stay, the clinic no longer offers it as open.
    void closeVisit(qint64 clinicId, qint64 visitId, const QString& closedAt);

    // Told of every applied upload: the clinic, the patient, the property
    // key and the recorded value.
    using AcceptedListener = std::function<void(qint64 clinicId, qint64 patientId, const QString& property, const Json& value)>;
    void setAcceptedListener(AcceptedListener listener) { acceptedListener_ = std::move(listener); }
    // Whether the clinic holds a file of the patient: as the service, every
    // patient with a file takes readings, whether or not it was synced yet.
    using PatientLookup = std::function<bool(qint64 clinicId, qint64 patientId)>;
    void setPatientLookup(PatientLookup lookup) { patientLookup_ = std::move(lookup); }

    // Uploads seen with this key, and whether one of them was applied.
    int uploadsOf(const QString& idempotencyKey) const { return uploads_.value(idempotencyKey); }
    const QStringList& acceptedKeys() const { return accepted_; }
    // The patient's properties as the routes send them.
    Json patientProperties(qint64 clinicId, qint64 patientId) const;

private:
    struct Patient {
        bool inWorkingSet = true;
        Json properties = Json::array();
    };
    struct Visit {
        qint64 patientId = 0;
        qint64 visitId = 0;
        QString createdAt;
        std::optional<QString> closedAt;
        Json properties = Json::array();
    };
    struct Clinic {
        Json stages = Json::array();
        std::optional<QString> etag;
        QMap<qint64, Patient> patients;
        QList<Visit> visits;
    };

    std::optional<FakeAnswer> refuse(const FakeRequest& request) const;
    std::optional<qint64> id(const FakeRequest& request, const char* name) const;
    FakeAnswer blueprint(const FakeRequest& request) const;
    FakeAnswer workingSet(const FakeRequest& request) const;
    FakeAnswer currentVisits(const FakeRequest& request) const;
    FakeAnswer patient(const FakeRequest& request) const;
    FakeAnswer visitHistory(const FakeRequest& request) const;
    FakeAnswer upload(const FakeRequest& request);
    // A patient of the clinic's records, or one with a file, which joins
    // them (outside the working set) on first use.
    const Patient* patientOf(qint64 clinicId, qint64 patientId) const;

    const FakeSession* session_;
    QHash<qint64, Clinic> clinics_;
    QHash<QString, int> uploads_;
    AcceptedListener acceptedListener_;
    PatientLookup patientLookup_;
    QStringList accepted_;
    int blueprintTags_ = 0;
};

} // namespace orv::fake
