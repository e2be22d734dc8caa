#pragma once
#include "core/error/result.h"
#include "core/print/paper_size.h"
#include "core/print/sheet_identity.h"
#include "core/print/sheet_model.h"
#include "features/prescribing/domain/entities/drug_vocabulary.h"

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace orv {

class Clock;

// One drug as the printed prescription shows it; empty texts when not given.
struct PrescriptionSheetDrug {
    QString dose;
    QString duration;
    DrugFormValue form = DrugForm::tablet;
    DrugFrequencyValue frequency = DrugFrequency::onceDaily;
    QString name;
    QString notes;
};

// What the printed prescription is built from, in the order the print
// action hands it over.
struct PrescriptionSheetInput {
    QByteArray logo;
    QString clinicName;
    std::optional<QString> doctorName;
    QList<PrescriptionSheetDrug> drugs;
    std::optional<QDateTime> expiresAt;
    PageFormat format;
    std::optional<SheetIdentity> identity;
    std::optional<int> ageValue;
    bool ageInMonths = false;
    QString gender;
    QString patientName;
    std::optional<QDateTime> signedAt;
    QString publicLink;
};

// The paper the patient takes to the pharmacy, laid out for the input's
// page format: always right to left and in Arabic, with English form
// labels. Dates are the local calendar day; without a signing time the
// issue date is the clock's today. The emoji font is asked for only when
// a printed text (a name, a drug's line, the doctor's lines) holds an emoji. Font and layout failures are the result.
Result<SheetModel> prescriptionSheet(const PrescriptionSheetInput& input, const Clock& clock,
                                     const std::function<Result<QFont>()>& emojiFont);
Result<SheetModel> prescriptionSheet(const PrescriptionSheetInput& input, const Clock& clock);

// The same sheet as PDF bytes.
Result<QByteArray> buildPrescriptionPdf(const PrescriptionSheetInput& input, const Clock& clock);

} // namespace orv
