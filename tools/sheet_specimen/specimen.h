#pragma once
#include "core/print/sheet_layout.h"
#include "features/prescribing/presentation/print/prescription_sheet.h"
#include "features/medical_reports/presentation/print/medical_report_sheet.h"
#include "features/referrals/presentation/print/referral_sheet.h"

namespace orv {

// Several pages: a header with the logo and the demo doctor's identity lines
// on each, Arabic and English paragraphs, a name with an emoji, and on the
// last page the clinic lines, an Arabic and an English footer band with the
// QR code of a public link, and the brand credit; in the language's
// direction.
Result<SheetModel> buildSpecimen(const PageFormat& format, bool arabic);

// The link both footer bands encode.
QString specimenVerifyUrl();

// A signed prescription of the local service's first demo doctor with as
// many drugs as asked (names, doses and notes of every length), with or
// without the printed identity; and the public link it carries.
PrescriptionSheetInput specimenPrescription(const PageFormat& format, int drugs, bool identity);
QString specimenPrescriptionLink();

// An urgent referral of the demo patient with a letter of that many lines
// (Arabic, English and blank ones), and the viewer link it carries.
ReferralSheetInput specimenReferral(const PageFormat& format, int lines, bool identity);
QString specimenReferralLink();

// A signed medical report of the demo patient in either language with a
// body of that many lines, and its public view link.
MedicalReportSheetInput specimenReport(const PageFormat& format, int lines, bool arabic, bool identity);
QString specimenReportLink();

} // namespace orv
