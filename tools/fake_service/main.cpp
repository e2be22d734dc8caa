/*
 * Runs the fake service as a console program. It parses the options, attaches the session and the
 * demo parts to the service, and only then listens, so no client can meet a half-prepared service.
 * Once listening, it prints the address and, with --demo, the phones, code and patient ids a
 * tester needs, then stays in the event loop. It returns 2 for an invalid port and 1 when
 * listening fails.
 */
#include "demo_accounts.h"
#include "demo_service.h"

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
    // Ends the program here on --help or an unknown option, so the code below sees only
    // well-formed options.
    parser.process(app);

    QTextStream out(stdout);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // The range is checked before the cast to quint16, which would silently turn 70000 into 4464.
    if (!portOk || port > 65535) {
        QTextStream(stderr) << "invalid --port\n";
        return 2;
    }

    // Locals are destroyed in reverse order, so the service outlives the session and the parts
    // built on it.
    orv::fake::FakeService service;
    orv::fake::FakeSession session(service);
    // Without this option the refresh tokens live only in memory and are lost on exit.
    if (parser.isSet(sessionsOption))
        session.keepRefreshTokensIn(parser.value(sessionsOption));
    orv::fake::DemoService parts(service, session);
    if (parser.isSet(demoOption))
        parts.addDemoData(QDate::currentDate());
    if (!service.listen(quint16(port))) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }

    out << "fake service on " << service.baseUrl().toString() << " (WebSocket on the same port)\n";
    // The one-time code is read from the session's rules, so the printed text follows a changed
    // rule.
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
    // exec blocks until the program ends, so buffered text would stay invisible until then.
    out.flush();
    return app.exec();
}
