/*
 * Wires the parts of the local test service to one FakeService and one session, then fills them
 * with demo data. Reservations, queue and payments work on the same bookings object, and referrals
 * use the same patients and contacts, so a change through one part is seen by the others.
 */
#include "demo_service.h"

#include "demo_accounts.h"
#include "fake_links.h"

namespace orv::fake {

// Every clinical route needs a signed-in user's access token.
DemoService::DemoService(FakeService& service, FakeSession& session, const Clock& clock)
    : service(service), session(session), clock(clock), clinical(service, &session), administration(service, session),
      clinicalSettings(service, session), clinicalLists(service, &session),
      reservations(service, bookings, &session, clock), patients(service, &session),
      prescriptions(service, &session, clock), medicine(service, &session), labs(service, &session, clock),
      medicalReports(service, &session, clock), conversations(service, &session, clock),
      notifications(service, session, clock), queue(service, bookings, &session, clock), contacts(service, &session),
      referrals(service, patients, contacts, &session, clock), payments(service, bookings, &session)
{
    // The lookup runs when a name is asked for, not here, so medicines added later are found. It
    // captures this object, which must stay in place while prescriptions can call it.
    prescriptions.setDrugNames([this](qint64 id) { return medicine.nameOf(id); });
    linkServiceParts(patients, clinical, queue);
}

// Accounts go first because the administration data builds its roles from the session's accounts.
// The linked patient files go last, over patients, clinical data, bookings and conversations
// loaded above.
void DemoService::addDemoData(const QDate& today)
{
    addDemoAccounts(session);
    addDemoClinicalData(clinical);
    addDemoPatients(patients);
    addDemoClinicalLists(clinicalLists);
    addDemoAdministration(administration, session);
    addDemoClinicalSettings(clinicalSettings);
    addDemoBookings(bookings, today);
    addDemoPrescriptions(prescriptions);
    addDemoMedicines(medicine);
    addDemoMedicalReports(medicalReports);
    addDemoLabs(labs);
    addDemoConversations(conversations, clock);
    addDemoNotifications(notifications, clock);
    addDemoQueue(bookings, today);
    addDemoQueuePatients(bookings, patients, today);
    addDemoContacts(contacts);
    addDemoPaymentHistory(bookings, today);
    addDemoLinkedPatientFiles(patients, clinical, bookings, conversations);
    // Keeps the client's silence watchdog of live channels satisfied.
    service.setSocketHeartbeat(std::chrono::seconds(30));
}

} // namespace orv::fake
