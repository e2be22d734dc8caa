/*
 * Walks each demo clinic's bookings, then its conversations, and creates a patient file and a
 * clinical record for each linked patient without a file. Bookings, conversations and existing
 * patients must therefore be loaded first.
 */
#include "demo_accounts.h"
#include "fake_bookings.h"
#include "fake_clinical.h"
#include "fake_conversations.h"
#include "fake_patients.h"

namespace orv::fake {

namespace {

void addFileOnce(FakePatients& patients, FakeClinical& clinical, qint64 clinic, qint64 id, const QString& name,
                 const QString& phone, const Json& age, const QString& gender)
{
    // The first source to name a patient wins, so a file made from a booking is not overwritten by
    // a conversation. An existing file also skips the clinical record.
    if (patients.patientRecord(clinic, id))
        return;
    // An empty gender becomes male, and an age that is not a whole number becomes null.
    patients.addPatient(clinic, Json{{"id", id},
                                     {"full_name", toStd(name)},
                                     {"phone", toStd(phone)},
                                     {"gender", toStd(gender.isEmpty() ? QStringLiteral("male") : gender)},
                                     {"age", age.is_number_integer() ? age : Json()},
                                     {"date_of_birth", nullptr},
                                     {"last_visit_at", nullptr},
                                     {"visits", Json::array()},
                                     {"referrals", Json::array()},
                                     {"documents", Json::array()}});
    clinical.addPatient(clinic, id);
}

} // namespace

void addDemoLinkedPatientFiles(FakePatients& patients, FakeClinical& clinical, FakeBookings& bookings,
                               const FakeConversations& conversations)
{
    for (const qint64 clinic : kDemoClinicIds) {
        // Bookings come first because they carry age and gender, which the conversation entries
        // below do not supply.
        for (const FakeBooking* b : bookings.all(clinic)) {
            if (b->patient)
                addFileOnce(patients, clinical, clinic, *b->patient, b->fullName, b->phone, b->age,
                            b->gender.value_or(QString()));
        }
        for (const Json& c : conversations.inbox(clinic)) {
            // Covers both a missing and a null id, and makes the later c["patient_id"] valid on a
            // const object.
            if (!c.value("patient_id", Json()).is_number_integer())
                continue;
            // A null name is possible here and ends up as an empty string.
            const Json name = c.value("patient_name", Json());
            addFileOnce(patients, clinical, clinic, c["patient_id"].get<qint64>(),
                        name.is_string() ? toQString(name.get<std::string>()) : QString(),
                        toQString(c.value("patient_phone", std::string())), Json(), QString());
        }
    }
}

} // namespace orv::fake
