/*
 * Fills a FakeLabs in dependency order: catalogue tests first, then two labs that offer some of
 * them, then referrals that name a lab and its tests. The ids returned by each step are passed to
 * the next.
 */
#include "fake_labs.h"

namespace orv::fake {

void addDemoLabs(FakeLabs& labs)
{
    // An empty code marks a test without one.
    const std::pair<const char*, const char*> catalogue[] = {
        {"Complete blood count", "CBC"},        {"Fasting blood glucose", "FBG"},
        {"HbA1c", "HBA1C"},                     {"Lipid profile", "LIPID"},
        {"Liver function tests", "LFT"},        {"Kidney function tests", "KFT"},
        {"Serum electrolytes", "ELEC"},         {"Thyroid stimulating hormone", "TSH"},
        {"Free T4", "FT4"},                     {"Vitamin D (25-OH)", "VITD"},
        {"Vitamin B12", "B12"},                 {"Serum ferritin", "FERR"},
        {"C-reactive protein", "CRP"},          {"Erythrocyte sedimentation rate", "ESR"},
        {"Urinalysis", "UA"},                   {"Urine culture", "UCUL"},
        {"Prothrombin time / INR", "PT"},       {"Uric acid", "URIC"},
        {"H. pylori antigen (stool)", ""},      {"Blood group and Rh", "ABO"},
    };
    // Holds the ids in catalogue order, and the lists below pick tests by position: ids[0] is the
    // blood count and ids[7] the thyroid stimulating hormone. Inserting a row anywhere but at the
    // end would shift them.
    QList<qint64> ids;
    for (const auto& [name, code] : catalogue) {
        const QString c = QString::fromLatin1(code);
        ids << labs.addCatalogueTest(QString::fromLatin1(name), c.isEmpty() ? std::nullopt : std::optional(c));
    }
    // Clinic 11 (the one-clinic doctor's) has two labs; the other clinics none.
    const qint64 central = labs.addLab(11, QStringLiteral("Central Lab"), QStringLiteral("+9647801112233"),
                                       {ids[0], ids[1], ids[2], ids[3], ids[7]});
    const qint64 noor = labs.addLab(11, QStringLiteral("Al-Noor Laboratories"), QStringLiteral("+9647702223344"),
                                    {ids[0], ids[4], ids[5], ids[12]});
    // Patient 1102 of clinic 11 has referrals in three visits: the open one
    // (11020), the follow-up two hours ago (11021, with results) and the
    // visit of six weeks ago (11022).
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // All times count back from one reading of the clock. This one lies 41 days and 6000 seconds
    // back, that is 41 days, 1 hour and 40 minutes.
    labs.addReferral(11, 1102, 11022, noor, QStringLiteral("urgent"), QStringLiteral("Query thyroid; fasting sample."),
                     {ids[7], ids[8]}, now.addDays(-41).addSecs(-6000));
    // Sent 6600 seconds ago, ten minutes into a visit that began two hours ago. The id is kept
    // because the results are attached to it.
    const qint64 results = labs.addReferral(11, 1102, 11021, central, QStringLiteral("normal"), QString(),
                                            {ids[0], ids[1], ids[2], ids[3]}, now.addSecs(-6600));
    labs.addResults(results, {QStringLiteral("Haemoglobin slightly low (11.2 g/dL); the rest within range.")},
                    {QStringLiteral("blood-film.png"), QStringLiteral("lab-report.pdf")});
    labs.addReferral(11, 1102, 11020, central, QStringLiteral("low"), QString(), {ids[9]}, now.addSecs(-300));
}

} // namespace orv::fake
