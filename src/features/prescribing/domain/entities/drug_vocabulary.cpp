/*
 * Translates dosage forms and frequencies between their members and the service's text. The
 * readers have no table of their own: they run through the known members and compare each one's
 * wire value, so each spelling is written down once. Text that matches none goes into an unknown
 * value, which the writers give back unchanged.
 */
#include "features/prescribing/domain/entities/drug_vocabulary.h"

namespace orv {

QString drugFormWireValue(const DrugFormValue& form)
{
    // Without a default label, a compiler that checks switches can point out a member added to the
    // enum but not here.
    switch (form.member) {
    case DrugForm::tablet: return QStringLiteral("tablet");
    case DrugForm::capsule: return QStringLiteral("capsule");
    case DrugForm::syrup: return QStringLiteral("syrup");
    case DrugForm::inhaler: return QStringLiteral("inhaler");
    case DrugForm::injection: return QStringLiteral("injection");
    case DrugForm::cream: return QStringLiteral("cream");
    case DrugForm::ointment: return QStringLiteral("ointment");
    case DrugForm::gel: return QStringLiteral("gel");
    case DrugForm::lotion: return QStringLiteral("lotion");
    case DrugForm::unknown: return form.unknownText;
    }
    return QStringLiteral("tablet");
}

QString drugFrequencyWireValue(const DrugFrequencyValue& frequency)
{
    switch (frequency.member) {
    case DrugFrequency::onceDaily: return QStringLiteral("once_daily");
    case DrugFrequency::twiceDaily: return QStringLiteral("twice_daily");
    // The wire word differs from the member's name, so "thrice_daily" would read back as unknown.
    case DrugFrequency::thriceDaily: return QStringLiteral("three_times_daily");
    case DrugFrequency::fourTimesDaily: return QStringLiteral("four_times_daily");
    case DrugFrequency::every8Hours: return QStringLiteral("every_8_hours");
    case DrugFrequency::every12Hours: return QStringLiteral("every_12_hours");
    case DrugFrequency::afterMeals: return QStringLiteral("after_meals");
    case DrugFrequency::weekly: return QStringLiteral("weekly");
    case DrugFrequency::asNeeded: return QStringLiteral("as_needed");
    case DrugFrequency::unknown: return frequency.unknownText;
    }
    return QStringLiteral("once_daily");
}

DrugFormValue drugFormFromApi(const QString& text)
{
    // The list leaves out `unknown`, whose wire value here would be "" and would match an empty
    // text.
    for (const DrugForm form : kDrugForms) {
        if (drugFormWireValue(form) == text)
            return form;
    }
    return DrugFormValue::unknown(text);
}

DrugFrequencyValue drugFrequencyFromApi(const QString& text)
{
    // A new frequency has to be added to this list as well as to the switch, or its text reads as
    // unknown.
    for (const DrugFrequency frequency : kDrugFrequencies) {
        if (drugFrequencyWireValue(frequency) == text)
            return frequency;
    }
    return DrugFrequencyValue::unknown(text);
}

} // namespace orv
