#pragma once
#include <QString>

#include <array>

namespace orv {

// Dosage forms in the order choice lists show them; the wire value of each is
// its member name. A new line starts as tablet.
enum class DrugForm { tablet, capsule, syrup, inhaler, injection, cream, ointment, gel, lotion };

// Dosing frequencies in the order choice lists show them. A new line starts
// as onceDaily.
enum class DrugFrequency {
    onceDaily,
    twiceDaily,
    thriceDaily,
    fourTimesDaily,
    every8Hours,
    every12Hours,
    afterMeals,
    weekly,
    asNeeded,
};

inline constexpr std::array kDrugForms{DrugForm::tablet,    DrugForm::capsule, DrugForm::syrup,
                                       DrugForm::inhaler,   DrugForm::injection, DrugForm::cream,
                                       DrugForm::ointment,  DrugForm::gel,     DrugForm::lotion};

inline constexpr std::array kDrugFrequencies{
    DrugFrequency::onceDaily,   DrugFrequency::twiceDaily,   DrugFrequency::thriceDaily,
    DrugFrequency::fourTimesDaily, DrugFrequency::every8Hours, DrugFrequency::every12Hours,
    DrugFrequency::afterMeals,  DrugFrequency::weekly,       DrugFrequency::asNeeded};

QString drugFormWireValue(DrugForm form);
QString drugFrequencyWireValue(DrugFrequency frequency);

// Exact, case-sensitive; anything unknown is tablet.
DrugForm drugFormFromApi(const QString& text);
// Exact, case-sensitive; anything unknown ("once_daily" and "" included) is
// onceDaily.
DrugFrequency drugFrequencyFromApi(const QString& text);

} // namespace orv
