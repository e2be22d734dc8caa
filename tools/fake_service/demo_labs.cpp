#include "fake_labs.h"

namespace orv::fake {

void addDemoLabs(FakeLabs& labs)
{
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
    QList<qint64> ids;
    for (const auto& [name, code] : catalogue) {
        const QString c = QString::fromLatin1(code);
        ids << labs.addCatalogueTest(QString::fromLatin1(name), c.isEmpty() ? std::nullopt : std::optional(c));
    }
    // Clinic 11 (the one-clinic doctor's) has two labs; the other clinics none.
    labs.addLab(11, QStringLiteral("Central Lab"), QStringLiteral("+9647801112233"), {ids[0], ids[1], ids[2], ids[3], ids[7]});
    labs.addLab(11, QStringLiteral("Al-Noor Laboratories"), QStringLiteral("+9647702223344"), {ids[0], ids[4], ids[5], ids[12]});
}

} // namespace orv::fake
