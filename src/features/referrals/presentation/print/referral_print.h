#pragma once
#include "core/print/sheet_printing.h"
#include "features/patients/domain/entities/referral.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace orv {

// Produces the referral's public viewer link, or none.
using ReferralUrlResolver = std::function<QCoro::Task<std::optional<QString>>()>;

// Prints the referral sheet from view: the link from the token, else one
// call of resolveUrl; then the paper size, then the print dialog under the
// job "referral-" + id. No link and any print failure are told in a snackbar
// in the UI's language; a view closed meanwhile, no paper chosen or a
// cancelled dialog end it silently.
QCoro::Task<> printReferral(QWidget* view, std::optional<int> patientAge, std::optional<QString> patientGender,
                            Referral referral, ReferralUrlResolver resolveUrl, SheetPrinting printing);

} // namespace orv
