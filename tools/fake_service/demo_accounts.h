#pragma once
#include "fake_session.h"

#include <QList>

namespace orv::fake {

// Phones of the demo users, in international form.
inline constexpr const char* kDemoOneClinicPhone = "+9647701234567";
inline constexpr const char* kDemoThreeClinicsPhone = "+9647709876543";
inline constexpr const char* kDemoInactivePhone = "+9647705550000";
inline constexpr const char* kDemoManagerPhone = "+9647703334444";
// Clinic 21's front desk: reads prescriptions, writes and signs none.
inline constexpr const char* kDemoFrontDeskPhone = "+9647702225555";
// A doctor's role in clinic 21 without a physician's licence on file.
inline constexpr const char* kDemoUnlicensedPhone = "+9647706667777";
// Account ids of the two signed-in demo users.
inline constexpr qint64 kDemoOneClinicUserId = 101;
inline constexpr qint64 kDemoThreeClinicsUserId = 102;
inline constexpr qint64 kDemoManagerUserId = 104;
inline constexpr qint64 kDemoFrontDeskUserId = 105;
inline constexpr qint64 kDemoUnlicensedUserId = 106;
// A front desk of the one-clinic doctor's clinic, refused patient files
// ("DOCTOR_REQUIRED"): the visit page falls back to the queue's summary.
inline constexpr const char* kDemoReceptionPhone = "+9647702220000";
inline constexpr qint64 kDemoReceptionUserId = 107;

// A doctor with one clinic, an account with three clinics, an inactive user
// and the manager of clinic 22, who is not a doctor.
void addDemoAccounts(FakeSession& session);

class FakeClinical;

// The clinics of the demo accounts.
inline constexpr qint64 kDemoClinicIds[] = {11, 21, 22, 23};

// Three patients in each demo clinic's working set, the first two with an open visit.
QList<qint64> demoPatientIds(qint64 clinicId);

class FakePatients;

// About 45 patients in the one-clinic doctor's clinic (paged and sortable),
// and in every demo clinic the patients and open visits of the clinical
// data, with visits, notes, files, documents and referrals.
void addDemoPatients(FakePatients& patients);

class FakeBookings;
class FakeConversations;

// A patient file (and a clinical record) for every patient a demo booking,
// queue entry or conversation names that has none yet.
void addDemoLinkedPatientFiles(FakePatients& patients, FakeClinical& clinical, FakeBookings& bookings,
                               const FakeConversations& conversations);

// Each demo clinic's blueprint (check-in, presenting complaint, examination,
// past medical history) and its patients; the first clinic's first two
// patients have allergies recorded, the first also chronic diseases.
void addDemoClinicalData(FakeClinical& clinical);

class FakeClinicalLists;

// Allergens and chronic diseases with some choices, and each demo clinic's
// common complaints in both languages (one without an Arabic name).
void addDemoClinicalLists(FakeClinicalLists& lists);
class FakePrescriptions;

// On the first demo patient of each clinic: a signed prescription on an
// earlier visit and a draft on the open visit.
void addDemoPrescriptions(FakePrescriptions& prescriptions);
class FakeContacts;

// The first demo clinic's directory: clinic contacts (one of another
// country, one without specialty or notes) and personal ones.
void addDemoContacts(FakeContacts& contacts);

} // namespace orv::fake
