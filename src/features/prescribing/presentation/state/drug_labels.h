#pragma once
#include "features/prescribing/domain/entities/drug_vocabulary.h"

#include <QString>

namespace orv {

class AppLocalizations;

// One wording of a form and a short one of a frequency, in the language of
// the catalogue passed (the printed sheet passes the English one for forms).
// An unknown value reads as the service's text, an empty one as not stated.
QString drugFormLabel(const DrugFormValue& form, const AppLocalizations& l10n);
QString drugFreqLabel(const DrugFrequencyValue& frequency, const AppLocalizations& l10n);

} // namespace orv
