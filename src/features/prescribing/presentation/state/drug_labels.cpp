/*
 * Turns a stored drug form or frequency into the wording a user reads, taking each text from the
 * catalogue passed in. The exception is an unknown value that came with its own text, which is
 * returned as it stands, in whatever language it was written.
 */
#include "features/prescribing/presentation/state/drug_labels.h"

#include "core/l10n/app_localizations.h"

namespace orv {

QString drugFormLabel(const DrugFormValue& form, const AppLocalizations& l10n)
{
    switch (form.member) {
    case DrugForm::tablet: return l10n.drugFormTablet();
    case DrugForm::capsule: return l10n.drugFormCapsule();
    case DrugForm::syrup: return l10n.drugFormSyrup();
    case DrugForm::inhaler: return l10n.drugFormInhaler();
    case DrugForm::injection: return l10n.drugFormInjection();
    case DrugForm::cream: return l10n.drugFormCream();
    case DrugForm::ointment: return l10n.drugFormOintment();
    case DrugForm::gel: return l10n.drugFormGel();
    case DrugForm::lotion: return l10n.drugFormLotion();
    // Only a truly empty text counts as not stated; a single space would be shown as it is.
    case DrugForm::unknown: return form.unknownText.isEmpty() ? l10n.drugFormNotStated() : form.unknownText;
    }
    // The switch has no default, so an enumerator added without a case ends here and reads as a
    // tablet.
    return l10n.drugFormTablet();
}

QString drugFreqLabel(const DrugFrequencyValue& frequency, const AppLocalizations& l10n)
{
    switch (frequency.member) {
    case DrugFrequency::onceDaily: return l10n.drugFreqOnceDaily();
    case DrugFrequency::twiceDaily: return l10n.drugFreqTwiceDaily();
    case DrugFrequency::thriceDaily: return l10n.drugFreqThriceDaily();
    case DrugFrequency::fourTimesDaily: return l10n.drugFreqFourTimesDaily();
    case DrugFrequency::every8Hours: return l10n.drugFreqEvery8Hours();
    case DrugFrequency::every12Hours: return l10n.drugFreqEvery12Hours();
    case DrugFrequency::afterMeals: return l10n.drugFreqAfterMeals();
    case DrugFrequency::weekly: return l10n.drugFreqWeekly();
    case DrugFrequency::asNeeded: return l10n.drugFreqAsNeeded();
    case DrugFrequency::unknown:
        return frequency.unknownText.isEmpty() ? l10n.drugFreqNotStated() : frequency.unknownText;
    }
    // A frequency without a case of its own would likewise read as once daily.
    return l10n.drugFreqOnceDaily();
}

} // namespace orv
