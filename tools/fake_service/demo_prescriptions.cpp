/*
 * Gives each demo clinic's first patient two sets of prescription lines, one on the closed visit
 * and one on the open visit. Visit ids are derived from the patient id, and line() builds the JSON
 * of each drug. The clock is read once, so all clinics share the same base time.
 */
#include "demo_accounts.h"
#include "fake_prescriptions.h"

#include <QDateTime>

namespace orv::fake {

namespace {

// An integer drug goes out as "drug_id" and anything else as "drug_name_override", so a line
// carries exactly one of the two.
Json line(Json drug, const char* dose, const char* form, const char* frequency, const char* duration, const char* notes)
{
    Json out{{"dose", dose}, {"dosage_form", form}, {"frequency", frequency}, {"duration", duration}, {"notes", notes}};
    if (drug.is_number_integer())
        out["drug_id"] = drug;
    else
        out["drug_name_override"] = drug;
    return out;
}

} // namespace

void addDemoPrescriptions(FakePrescriptions& prescriptions)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const qint64 clinic : kDemoClinicIds) {
        const qint64 patient = demoPatientIds(clinic).first();
        // Patient 12 would have open visit 120 and earlier visit 121.
        const qint64 openVisit = patient * 10;
        // The demo patient's closed visit of an hour ago, as the patient data lists it.
        const qint64 earlierVisit = openVisit + 1;
        // Five minutes into that visit, 55 minutes before now; adding 600 seconds below gives 45
        // minutes before now.
        const QDateTime earlier = now.addSecs(-3600 + 300);
        prescriptions.add(clinic, patient, earlierVisit,
                          Json::array({line("Amoxicillin 500 mg", "1 capsule", "capsule", "three_times_daily", "7 days",
                                            "After food"),
                                       line("Paracetamol 500 mg", "2 tablets", "tablet", "as_needed", "5 days",
                                            "No more than 8 tablets a day")}),
                          earlier, earlier.addSecs(600));
        prescriptions.add(clinic, patient, openVisit,
                          Json::array({line("Omeprazole 20 mg", "1 capsule", "capsule", "once_daily", "14 days",
                                            "Before breakfast")}),
                          now.addSecs(-900));
    }
}

} // namespace orv::fake
