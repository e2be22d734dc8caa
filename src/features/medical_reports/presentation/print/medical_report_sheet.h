#pragma once
#include "features/medical_reports/domain/entities/medical_report.h"

#include "core/error/result.h"
#include "core/print/paper_size.h"
#include "core/print/sheet_identity.h"
#include "core/print/sheet_model.h"

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

namespace orv {

// What the printed report is built from, in the order the print action
// hands it over.
struct MedicalReportSheetInput {
    QString body;
    QByteArray brandLogoSvg;
    QString clinicName;
    std::optional<QString> doctorName;
    PageFormat format;
    std::optional<SheetIdentity> identity;
    // The local day it prints; none leaves the date out.
    std::optional<QDateTime> issuedAt;
    ReportLanguage language = ReportLanguage::en;
    std::optional<int> patientAge;
    bool patientAgeInMonths = false;
    std::optional<QString> patientGender;
    QString patientName;
    QString title;
    // Blank counts as none.
    std::optional<QString> viewUrl;
};

// The date a report prints: "5 March 2025" in English; in Arabic the day,
// the month from a fixed table ("يناير" … "ديسمبر") and the year in
// Arabic-Indic digits. The date's own fields, no zone conversion.
QString medicalReportDateText(QDate date, ReportLanguage language);

// When a report was issued, in local time: its signing time, else its
// creation time, read as ISO-8601 (a zone-less service time is UTC). None
// when that time does not read: a signed report is never dated today.
std::optional<QDateTime> medicalReportIssuedAt(const MedicalReport& report);

// The sheet in the report's own language and direction, for the input's
// format: the header on every page, the title bar and info cards, the body
// line by line, and on the last page the band with the QR of the view link,
// or the plain foot without one. The emoji font is asked for only when a
// printed text (a name, the title, the body or the doctor's lines) holds an
// emoji.
Result<SheetModel> medicalReportSheet(const MedicalReportSheetInput& input,
                                      const std::function<Result<QFont>()>& emojiFont);
Result<SheetModel> medicalReportSheet(const MedicalReportSheetInput& input);

// The same sheet as PDF bytes.
Result<QByteArray> buildMedicalReportPdf(const MedicalReportSheetInput& input);

} // namespace orv
