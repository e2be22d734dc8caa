#pragma once
#include "fake_service.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>

#include <expected>
#include <functional>
#include <utility>

#include <optional>

namespace orv::fake {

class FakeSession;

// The patient routes with in-memory clinics: the paged and sorted list,
// search over names and phone digits, create, basic-info (a phone another
// patient of the clinic has is refused), the patient file, visits (close,
// title, delete), visit and patient files through pre-signed addresses
// under this service ("/s3/{key}", PUT to store, GET to read back) and their
// download links, and the notes of a visit (kept in the visit, so the
// patient file lists them; only a note's author may edit it).
class FakePatients {
public:
    // With a session, every route but the storage ones needs a valid access token.
    FakePatients(FakeService& service, const FakeSession* session = nullptr);

    // `patient` holds the row keys ("id", "full_name", "phone", "gender",
    // "age", "date_of_birth", "last_visit_at") and may hold "visits",
    // "referrals" and "documents" (the patient's files of every source).
    void addPatient(qint64 clinicId, Json patient);
    // The patient as stored, or null.
    Json patient(qint64 clinicId, qint64 patientId) const;
    int patientCount(qint64 clinicId) const;
    // Bytes put under a storage key, or none.
    std::optional<QByteArray> storedObject(const QString& key) const;

    // For fakes that keep their records in the patient file (referrals):
    // the stored patient, or null.
    Json* patientRecord(qint64 clinicId, qint64 patientId);
    // Every stored patient of a clinic, in the order they were added.
    QList<Json*> patientRecords(qint64 clinicId);
    QList<qint64> clinicIds() const { return clinics_.keys(); }
    // Stores a file the service itself holds and answers its pre-signed link.
    QString storeFile(const QString& key, QByteArray bytes, QString contentType);

    // A presenting complaint recorded for the patient: the newest open visit
    // takes it as its title unless a person named the visit; clearing a
    // visit's name gives it back the complaint's title.
    void recordComplaint(qint64 clinicId, qint64 patientId, const QString& text);
    // Told of each patient the create route adds, and of each visit a close
    // route closes.
    using PatientListener = std::function<void(qint64 clinicId, qint64 patientId)>;
    using VisitListener = std::function<void(qint64 clinicId, qint64 patientId, qint64 visitId)>;
    void onPatientCreated(PatientListener listener) { created_.append(std::move(listener)); }
    void onVisitClosed(VisitListener listener) { closed_.append(std::move(listener)); }
    // The patient's open visit, opened now by the user when there is none;
    // none without a file.
    std::optional<qint64> openVisit(qint64 clinicId, qint64 patientId, qint64 createdBy);
    // A date of birth recorded in the clinical record: the file takes it and
    // the age it gives today.
    void recordDateOfBirth(qint64 clinicId, qint64 patientId, const QDate& born);
    // The names, phones, notes and letters of every stored patient, their
    // visits and referrals ("/__fake/patient-texts"): what no log may hold.
    Json personalTexts() const;
    // The patient file is refused to this user with "DOCTOR_REQUIRED".
    void refuseFilesTo(qint64 userId) { refusedFiles_.insert(userId); }

private:
    struct Clinic {
        QList<Json> patients; // in the order they were added
    };

    std::optional<FakeAnswer> refuse(const FakeRequest& request) const;
    Json* findPatient(const FakeRequest& request);
    // The patient (and visit) of the path after the token check, or the answer refusing it.
    std::expected<Json*, FakeAnswer> patientOf(const FakeRequest& request);
    FakeAnswer visitsTable(const FakeRequest& request);
    std::expected<std::pair<Json*, Json*>, FakeAnswer> visitOf(const FakeRequest& request);
    // The download link of a stored file.
    FakeAnswer linkTo(const Json& file) const;
    Json* findVisit(Json& patient, const FakeRequest& request);
    QString storageAddress(const QString& key) const;

    FakeAnswer list(const FakeRequest& request) const;
    FakeAnswer search(const FakeRequest& request) const;
    FakeAnswer create(const FakeRequest& request);
    FakeAnswer basicInfo(const FakeRequest& request);
    FakeAnswer profile(const FakeRequest& request);
    FakeAnswer closeVisit(const FakeRequest& request);
    FakeAnswer retitleVisit(const FakeRequest& request);
    FakeAnswer deleteVisit(const FakeRequest& request);
    FakeAnswer uploadUrl(const FakeRequest& request);
    FakeAnswer addVisitFile(const FakeRequest& request);
    FakeAnswer deleteVisitFile(const FakeRequest& request);
    FakeAnswer listNotes(const FakeRequest& request);
    FakeAnswer createNote(const FakeRequest& request);
    FakeAnswer editNote(const FakeRequest& request);
    FakeAnswer deleteNote(const FakeRequest& request);
    FakeAnswer visitFileUrl(const FakeRequest& request);
    FakeAnswer documents(const FakeRequest& request);
    FakeAnswer addDocument(const FakeRequest& request);
    FakeAnswer deleteDocument(const FakeRequest& request);
    FakeAnswer documentUrl(const FakeRequest& request);
    FakeAnswer putObject(const FakeRequest& request);
    FakeAnswer getObject(const FakeRequest& request) const;

    FakeService* service_;
    const FakeSession* session_;
    QHash<qint64, Clinic> clinics_;
    struct StoredObject {
        QByteArray bytes;
        QString contentType;
    };
    QHash<QString, StoredObject> objects_;
    QHash<QString, QString> issuedKeys_; // storage key → media type announced
    qint64 nextId_ = 900000;
    // Per visit id: the title the service derives, for a name cleared.
    QHash<qint64, QString> derivedTitles_;
    QSet<qint64> refusedFiles_;
    QList<PatientListener> created_;
    QList<VisitListener> closed_;
};

// The rows of a patient list answer and of search: the row keys only.
Json patientRowJson(const Json& patient);

} // namespace orv::fake
