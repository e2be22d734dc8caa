#pragma once
#include "features/active_visit/domain/entities/drug_vocabulary.h"

#include <QString>

namespace orv {

class AppLocalizations;

// One wording of a form and a short one of a frequency, in the language of
// the catalogue passed (the printed sheet passes the English one for forms).
QString drugFormLabel(DrugForm form, const AppLocalizations& l10n);
QString drugFreqLabel(DrugFrequency frequency, const AppLocalizations& l10n);

} // namespace orv
