#include "demo_accounts.h"
#include "fake_clinical_settings.h"
#include "fake_admin.h"
#include "fake_bookings.h"
#include "fake_clinical.h"
#include "fake_contacts.h"
#include "fake_referrals.h"
#include "fake_reservations.h"
#include "fake_clinical_lists.h"
#include "fake_patients.h"
#include "fake_labs.h"
#include "fake_links.h"
#include "fake_payments.h"
#include "fake_medical_reports.h"
#include "fake_medicine.h"
#include "fake_prescriptions.h"
#include "fake_conversations.h"
#include "fake_notifications.h"
#include "fake_queue.h"
#include "fake_service.h"
#include "fake_session.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvessa_fake_service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local test service for the Orvessa desktop client"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."),
                                        QStringLiteral("N"), QStringLiteral("8765"));
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("Load the demo accounts."));
    const QCommandLineOption sessionsOption(QStringLiteral("sessions"),
                                            QStringLiteral("Keep refresh tokens in FILE across restarts."),
                                            QStringLiteral("FILE"));
    parser.addOption(portOption);
    parser.addOption(demoOption);
    parser.addOption(sessionsOption);
    parser.process(app);

    QTextStream out(stdout);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        QTextStream(stderr) << "invalid --port\n";
        return 2;
    }

    orv::fake::FakeService service;
    orv::fake::FakeSession session(service);
    if (parser.isSet(sessionsOption))
        session.keepRefreshTokensIn(parser.value(sessionsOption));
    // Every clinical route needs a signed-in user's access token.
    orv::fake::FakeClinical clinical(service, &session);
    orv::fake::FakeAdministration administration(service, session);
    orv::fake::FakeClinicalSettings clinicalSettings(service, session);
    orv::fake::FakeClinicalLists clinicalLists(service, &session);
    orv::fake::FakeBookings bookings;
    orv::fake::FakeReservations reservations(service, bookings, &session);
    orv::fake::FakePatients patients(service, &session);
    orv::fake::FakePrescriptions prescriptions(service, &session);
    orv::fake::FakeMedicine medicine(service, &session);
    prescriptions.setDrugNames([&medicine](qint64 id) { return medicine.nameOf(id); });
    orv::fake::FakeLabs labs(service, &session);
    orv::fake::FakeMedicalReports medicalReports(service, &session);
    orv::fake::FakeConversations conversations(service, &session);
    orv::fake::FakeNotifications notifications(service, session);
    orv::fake::FakeQueue queue(service, bookings, &session);
    orv::fake::FakeContacts contacts(service, &session);
    orv::fake::FakeReferrals referrals(service, patients, contacts, &session);
    orv::fake::FakePayments payments(service, bookings, &session);
    orv::fake::linkServiceParts(patients, clinical, queue);
    if (parser.isSet(demoOption)) {
        orv::fake::addDemoAccounts(session);
        orv::fake::addDemoClinicalData(clinical);
        orv::fake::addDemoPatients(patients);
        orv::fake::addDemoClinicalLists(clinicalLists);
        orv::fake::addDemoAdministration(administration, session);
        orv::fake::addDemoClinicalSettings(clinicalSettings);
        orv::fake::addDemoBookings(bookings, QDate::currentDate());
        orv::fake::addDemoPrescriptions(prescriptions);
        orv::fake::addDemoMedicines(medicine);
        orv::fake::addDemoMedicalReports(medicalReports);
        orv::fake::addDemoLabs(labs);
        orv::fake::addDemoConversations(conversations);
        orv::fake::addDemoNotifications(notifications);
        orv::fake::addDemoQueue(bookings, QDate::currentDate());
        orv::fake::addDemoQueuePatients(bookings, patients, QDate::currentDate());
        orv::fake::addDemoContacts(contacts);
        orv::fake::addDemoPaymentHistory(bookings, QDate::currentDate());
        orv::fake::addDemoLinkedPatientFiles(patients, clinical, bookings, conversations);
        // Keeps the client's silence watchdog of live channels satisfied.
        service.setSocketHeartbeat(std::chrono::seconds(30));
    }
    if (!service.listen(quint16(port))) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }

    out << "fake service on " << service.baseUrl().toString() << " (WebSocket on the same port)\n";
    if (parser.isSet(demoOption)) {
        out << "demo accounts:\n"
            << "  " << orv::fake::kDemoOneClinicPhone << "  one clinic\n"
            << "  " << orv::fake::kDemoThreeClinicsPhone << "  three clinics\n"
            << "  " << orv::fake::kDemoInactivePhone << "  inactive user\n"
            << "  " << orv::fake::kDemoManagerPhone << "  clinic manager (not a doctor)\n"
            << "  " << orv::fake::kDemoFrontDeskPhone << "  front desk of clinic 21 (reads prescriptions only)\n"
            << "  " << orv::fake::kDemoUnlicensedPhone << "  doctor's role in clinic 21, no physician licence on file\n"
            << "  " << orv::fake::kDemoReceptionPhone << "  front desk of clinic 21 (patient files refused)\n"
            << "demo one-time code: " << session.rules().otpCode << "\n"
            << "demo patients (clinic: ids):";
        for (const qint64 clinic : orv::fake::kDemoClinicIds) {
            out << "  " << clinic << ":";
            for (const qint64 patient : orv::fake::demoPatientIds(clinic))
                out << " " << patient;
        }
        out << "\n";
    }
    out.flush();
    return app.exec();
}
