/*
 * Loads a fixed table of drugs into a FakeMedicine, then the interactions between them. The two
 * parts are tied together by the drug ids alone: each interaction names two ids from the table,
 * with one text for each side. Generic drugs, brand products and Arabic names are separate rows
 * with their own ids.
 */
#include "fake_medicine.h"

namespace orv::fake {

namespace {

// Plain pointers keep the table constexpr; they become QStrings only when the drugs are added.
struct Row {
    // The interactions below refer to this number, so changing it silently moves them to another
    // drug or to none.
    qint64 id;
    const char* name;
    // True for a branded or packaged item, such as Panadol 500 mg, and false for the substance
    // itself.
    bool product;
    // Null means no scientific name. Row 37 has two spaces instead, which is a value and not an
    // absence.
    const char* scientific;
    // Null for a drug without a schedule; only rows 50 and 51 have one.
    const char* controlled;
};

// Products carry the active ingredient as their scientific name.
constexpr Row kDrugs[] = {
    {1, "Amoxicillin", false, "Amoxicillin trihydrate", nullptr},
    {2, "Amoxil 500 mg", true, "Amoxicillin", nullptr},
    {3, "Augmentin 1 g", true, "Amoxicillin + Clavulanic acid", nullptr},
    {4, "Azithromycin", false, nullptr, nullptr},
    {5, "Zithromax 250 mg", true, "Azithromycin", nullptr},
    {6, "Ciprofloxacin", false, nullptr, nullptr},
    {7, "Cipro 500 mg", true, "Ciprofloxacin", nullptr},
    {8, "Clarithromycin", false, nullptr, nullptr},
    {9, "Metronidazole", false, nullptr, nullptr},
    {10, "Flagyl 500 mg", true, "Metronidazole", nullptr},
    {11, "Paracetamol", false, "Acetaminophen", nullptr},
    {12, "Panadol 500 mg", true, "Paracetamol", nullptr},
    {13, "Ibuprofen", false, nullptr, nullptr},
    {14, "Brufen 400 mg", true, "Ibuprofen", nullptr},
    {15, "Diclofenac", false, "Diclofenac sodium", nullptr},
    {16, "Voltaren 50 mg", true, "Diclofenac sodium", nullptr},
    {17, "Aspirin", false, "Acetylsalicylic acid", nullptr},
    {18, "Warfarin", false, "Warfarin sodium", nullptr},
    {19, "Coumadin 5 mg", true, "Warfarin sodium", nullptr},
    {20, "Clopidogrel", false, nullptr, nullptr},
    {21, "Plavix 75 mg", true, "Clopidogrel", nullptr},
    {22, "Atorvastatin", false, nullptr, nullptr},
    {23, "Lipitor 20 mg", true, "Atorvastatin", nullptr},
    {24, "Simvastatin", false, nullptr, nullptr},
    {25, "Amlodipine", false, "Amlodipine besylate", nullptr},
    {26, "Norvasc 5 mg", true, "Amlodipine besylate", nullptr},
    {27, "Lisinopril", false, nullptr, nullptr},
    {28, "Losartan", false, "Losartan potassium", nullptr},
    {29, "Bisoprolol", false, "Bisoprolol fumarate", nullptr},
    {30, "Metformin", false, "Metformin hydrochloride", nullptr},
    {31, "Glucophage 500 mg", true, "Metformin hydrochloride", nullptr},
    {32, "Gliclazide", false, nullptr, nullptr},
    {33, "Lantus 100 IU/ml", true, "Insulin glargine", nullptr},
    {34, "Omeprazole", false, nullptr, nullptr},
    {35, "Losec 20 mg", true, "Omeprazole", nullptr},
    {36, "Pantoprazole", false, nullptr, nullptr},
    {37, "Esomeprazole", false, "  ", nullptr},
    {38, "Famotidine", false, nullptr, nullptr},
    {39, "Salbutamol", false, "Albuterol", nullptr},
    {40, "Ventolin Inhaler 100 mcg", true, "Salbutamol", nullptr},
    {41, "Fluticasone", false, "Fluticasone propionate", nullptr},
    {42, "Montelukast", false, nullptr, nullptr},
    {43, "Cetirizine", false, nullptr, nullptr},
    {44, "Loratadine", false, nullptr, nullptr},
    {45, "Prednisolone", false, nullptr, nullptr},
    {46, "Hydrocortisone Cream 1%", true, "Hydrocortisone", nullptr},
    {47, "Levothyroxine", false, "Levothyroxine sodium", nullptr},
    {48, "Fluoxetine", false, nullptr, nullptr},
    {49, "Sertraline", false, nullptr, nullptr},
    {50, "Tramadol", false, "Tramadol hydrochloride", "Schedule IV"},
    {51, "Diazepam", false, nullptr, "Schedule IV"},
    {52, "Metoclopramide", false, nullptr, nullptr},
    {53, "Domperidone", false, nullptr, nullptr},
    {54, "Vitamin D3 50000 IU", true, "Cholecalciferol", nullptr},
    {55, "Ferrous sulfate", false, nullptr, nullptr},
    {56, "Folic acid", false, nullptr, nullptr},
    {57, "باراسيتامول", false, "Paracetamol", nullptr},
    {58, "أموكسيسيلين", false, "Amoxicillin", nullptr},
    {59, "أوميبرازول", false, "Omeprazole", nullptr},
    {60, "إيبوبروفين", false, "Ibuprofen", nullptr},
    {61, "بنادول أدفانس", true, "باراسيتامول", nullptr},
    {62, "وارفارين", false, "Warfarin sodium", nullptr},
};

// Only a null pointer becomes an empty optional. Blank text passes through untouched, so the two
// spaces of row 37 reach the drug as they are.
std::optional<QString> text(const char* value)
{
    return value ? std::optional(QString::fromUtf8(value)) : std::nullopt;
}

} // namespace

// Adds the drugs before the interactions, so that each id a pair names already belongs to a drug.
void addDemoMedicines(FakeMedicine& medicine)
{
    // Names are decoded as UTF-8 because the last rows are in Arabic.
    for (const Row& r : kDrugs)
        medicine.addDrug(FakeDrug{r.id, QString::fromUtf8(r.name), r.product, text(r.scientific), text(r.controlled)});

    // The order of arguments matters: the first text belongs to drug a and the second to drug b,
    // so swapping the ids means swapping the texts as well.
    const auto pair = [&](qint64 a, qint64 b, const char* effect, const char* forA, const char* forB) {
        medicine.addInteraction(FakeInteraction{a, b, QString::fromUtf8(effect), QString::fromUtf8(forA),
                                                QString::fromUtf8(forB)});
    };
    // Here 18 is warfarin and 17 aspirin: the first text goes with warfarin and the second with
    // aspirin.
    pair(18, 17, "Major", "Aspirin adds to the anticoagulant effect of warfarin; the bleeding risk rises.",
         "Taken with warfarin, aspirin raises the risk of serious bleeding.");
    // The effect is handed over exactly as written, so the same level occurs as "Major" and
    // "major", and others in capitals.
    pair(18, 13, "major", "Ibuprofen raises the bleeding risk of warfarin.",
         "With warfarin, ibuprofen can cause gastrointestinal bleeding.");
    // Coumadin, 19, is a row of its own with no link to warfarin, 18, in this table, so its
    // interaction with aspirin is entered separately.
    pair(19, 17, "Major", "Aspirin adds to the anticoagulant effect of Coumadin.",
         "Taken with Coumadin, aspirin raises the risk of serious bleeding.");
    pair(8, 24, "CONTRAINDICATED", "Clarithromycin blocks the breakdown of simvastatin: risk of myopathy.",
         "Simvastatin levels rise sharply with clarithromycin; do not combine.");
    pair(50, 48, "Serious", "Tramadol with fluoxetine can cause serotonin syndrome and seizures.",
         "Fluoxetine raises tramadol's risk of serotonin syndrome.");
    pair(20, 34, "Moderate", "Omeprazole lowers the antiplatelet effect of clopidogrel.",
         "Clopidogrel works less well alongside omeprazole.");
    // Repeats the pair of clopidogrel and omeprazole, 20 and 34, for their products Plavix and
    // Losec, 21 and 35.
    pair(21, 35, "Moderate", "Losec lowers the antiplatelet effect of Plavix.",
         "Plavix works less well alongside Losec.");
    pair(6, 18, "moderate", "Ciprofloxacin can raise the effect of warfarin; check the INR.",
         "Warfarin's effect may rise while ciprofloxacin is taken.");
    pair(25, 24, "Minor", "Amlodipine slightly raises simvastatin levels.",
         "Keep simvastatin at 20 mg or less with amlodipine.");
    // An interaction with an empty effect but both texts: no level is given for lisinopril with
    // losartan.
    pair(27, 28, "", "Lisinopril with losartan adds little and raises potassium.",
         "Losartan with lisinopril: watch kidney function and potassium.");
}

} // namespace orv::fake
