#pragma once
// Every part of the local test service on one FakeService, linked as the
// service links them, and the demo data that `--demo` loads.
#include "fake_admin.h"
#include "fake_bookings.h"
#include "fake_clinical.h"
#include "fake_clinical_lists.h"
#include "fake_clinical_settings.h"
#include "fake_contacts.h"
#include "fake_conversations.h"
#include "fake_labs.h"
#include "fake_medical_reports.h"
#include "fake_medicine.h"
#include "fake_notifications.h"
#include "fake_patients.h"
#include "fake_payments.h"
#include "fake_prescriptions.h"
#include "fake_queue.h"
#include "fake_referrals.h"
#include "fake_reservations.h"
#include "fake_service.h"
#include "fake_session.h"

#include <QDate>

namespace orv::fake {

struct DemoService {
    DemoService(FakeService& service, FakeSession& session, const Clock& clock = SystemClock::instance());

    // The demo accounts and every part's demo data, the day's bookings on
    // `today`, times from the clock.
    void addDemoData(const QDate& today);

    FakeService& service;
    FakeSession& session;
    const Clock& clock;
    FakeClinical clinical;
    FakeAdministration administration;
    FakeClinicalSettings clinicalSettings;
    FakeClinicalLists clinicalLists;
    FakeBookings bookings;
    FakeReservations reservations;
    FakePatients patients;
    FakePrescriptions prescriptions;
    FakeMedicine medicine;
    FakeLabs labs;
    FakeMedicalReports medicalReports;
    FakeConversations conversations;
    FakeNotifications notifications;
    FakeQueue queue;
    FakeContacts contacts;
    FakeReferrals referrals;
    FakePayments payments;
};

} // namespace orv::fake
