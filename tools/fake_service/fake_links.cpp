/*
 * Registers lambdas on three parts of the service, so that a change in one runs code in the
 * others. The lambdas hold references, so patients, clinical and queue must outlive every
 * callback. A call from the queue goes to the patient file first and then to the clinical record;
 * a closed visit goes from the patient file to the other two.
 */
#include "fake_links.h"

#include "fake_clinical.h"
#include "fake_patients.h"
#include "fake_queue.h"

#include <QDate>
#include <QDateTime>

namespace orv::fake {

void linkServiceParts(FakePatients& patients, FakeClinical& clinical, FakeQueue& queue)
{
    patients.onPatientCreated([&clinical](qint64 clinic, qint64 patient) { clinical.addPatient(clinic, patient); });
    clinical.setPatientLookup([&patients](qint64 clinic, qint64 patient) {
        return patients.patientRecord(clinic, patient) != nullptr;
    });
    // A recorded presenting complaint names the patient's open visit; a
    // recorded date of birth is the file's too.
    clinical.setAcceptedListener([&patients](qint64 clinic, qint64 patient, const QString& property, const Json& value) {
        // A value that is no object, or lacks the key, becomes null here and fails the string
        // checks below; value() itself would throw on a non-object.
        const Json text = value.is_object() ? value.value("text", Json()) : Json();
        const Json date = value.is_object() ? value.value("date", Json()) : Json();
        if (property == QLatin1String("presenting_complaint") && text.is_string())
            patients.recordComplaint(clinic, patient, toQString(text.get<std::string>()));
        if (property == QLatin1String("date_of_birth") && date.is_string())
            patients.recordDateOfBirth(clinic, patient,
                                       QDate::fromString(toQString(date.get<std::string>()), Qt::ISODate));
    });
    // Calling a patient in opens their visit; closing it completes the entry.
    queue.onCalled([&patients, &clinical](const FakeBooking& entry) {
        if (!entry.patient)
            return;
        const auto visit = patients.openVisit(entry.clinic, *entry.patient, entry.doctor);
        if (!visit)
            return;
        // The patient goes in before the visit, and each only when missing, so neither is added
        // twice.
        if (!clinical.hasPatient(entry.clinic, *entry.patient))
            clinical.addPatient(entry.clinic, *entry.patient);
        if (!clinical.hasVisit(entry.clinic, *visit))
            clinical.openVisit(entry.clinic, *entry.patient, *visit,
                               QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    });
    // The queue entry is found by clinic and patient; the visit id serves only the clinical side.
    patients.onVisitClosed([&queue, &clinical](qint64 clinic, qint64 patient, qint64 visit) {
        clinical.closeVisit(clinic, visit, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        queue.completeVisitOf(clinic, patient);
    });
}

} // namespace orv::fake
